// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/MenuAccessible.h"

#include "forms/access/ControlAccessible.h"
#include "forms/menus/MenuAccessKeys.h"
#include "forms/menus/MenuWindow.h"

#include <QAction>
#include <QPointer>

namespace {
// One entry of the menu, by its index; it has no widget of its own. The
// entry's text is the caption with its access-key marker, then, after a
// tab, the shortcut as the menu shows it.
class MenuEntryAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuEntryAccessible(MenuWindow* menu, int index) : menu_(menu), index_(index) {}

    // An entry counts as valid only while the menu's interface is valid and its index still names
    // one of the menu's actions; after the menu is filled again with fewer entries, an old index
    // turns invalid.
    bool isValid() const override {
        const QAccessibleInterface* menu = parent();
        return menu && menu->isValid() && action();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const QAccessibleInterface* menu = parent();
        return menu ? menu->window() : nullptr;
    }
    // The menu's interface is looked up each time, so the entry keeps only the menu pointer and
    // its index, never an interface.
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu_);
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        const QAction* a = action();
        if (!a || a->isSeparator()) return {};
        // Only the caption before the first tab is named. For "&Open\tCtrl+O", "&Open" goes to
        // CaptionText and "Ctrl+O" becomes the Accelerator text.
        if (t == QAccessible::Name) return CaptionText(a->text().section(QLatin1Char('\t'), 0, 0));
        if (t == QAccessible::Accelerator) return shortcut();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QAction* a = action();
        if (!a) return {};
        // actionGeometry gives menu coordinates, so the top-left corner is mapped to screen
        // coordinates and the size is kept. The const_cast is needed only because actionGeometry
        // takes a non-const action.
        const QRect r = menu_->actionGeometry(const_cast<QAction*>(a));
        return QRect(menu_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        const QAction* a = action();
        return a && a->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const QAction* a = action();
        if (!a) return s;
        const bool shown = menu_->isVisible();
        s.invisible = !shown;
        s.disabled = !a->isEnabled();
        // A separator reports only whether it is invisible or disabled; it never takes focus or
        // selection.
        if (a->isSeparator()) return s;
        s.focusable = true;
        s.selectable = true;
        // Focus, selection and hot-tracking all follow the menu's highlight, and only while the
        // menu is shown. A closed menu that still remembers an active action marks no entry.
        s.focused = s.selected = s.hotTracked = shown && menu_->activeAction() == a;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override {
        const QAction* a = action();
        return a && !a->isSeparator() ? QStringList{pressAction()} : QStringList();
    }
    // As choosing the entry: only an enabled one of an open menu.
    void doAction(const QString& name) override {
        QAction* a = action();
        if (name != pressAction() || !a || a->isSeparator() || !a->isEnabled() ||
            !menu_->isVisible())
            return;
        // The press runs later. The QPointer lets the queued call skip an action that was deleted
        // before then, for example when the menu was filled again.
        ControlAccessible::QueuePress(menu_, [a = QPointer<QAction>(a)] {
            if (a) a->trigger();
        });
    }
    // As assistive technology reads a menu item's keys: its access key, the
    // keys that reach it from outside the menu (none: it is a pop-up menu),
    // and its shortcut.
    QStringList keyBindingsForAction(const QString& name) const override {
        const QAction* a = action();
        if (name != pressAction() || !a || a->isSeparator()) return {};
        const QChar key = AccessKeyOf(a->text().section(QLatin1Char('\t'), 0, 0));
        // Three bindings in a fixed order: the access key (empty when the caption has none), an
        // empty one for reaching the entry from outside the menu, and the shortcut.
        return {key.isNull() ? QString() : QString(key), QString(), shortcut()};
    }

private:
    // value() returns nullptr for an index out of range, which is why every caller checks the
    // action first.
    QAction* action() const { return menu_->actions().value(index_); }
    QString shortcut() const {
        const QAction* a = action();
        // This is everything after the first tab: "Open\tCtrl+O" gives "Ctrl+O", and a text with
        // no tab gives an empty string.
        return a ? a->text().section(QLatin1Char('\t'), 1) : QString();
    }

    MenuWindow* menu_;
    int index_;
};
} // namespace

// The factory makes an entry interface for an index when one is asked for; entries hold the menu
// and index, not the action.
MenuAccessible::MenuAccessible(MenuWindow* menu)
    : WithAccessibleParts([menu](int index) { return new MenuEntryAccessible(menu, index); }, menu,
                          QAccessible::PopupMenu),
      menu_(menu) {}

int MenuAccessible::childCount() const {
    return int(menu_->actions().size());
}

QAccessibleInterface* MenuAccessible::childAt(int x, int y) const {
    // The point arrives in screen coordinates and is mapped into the menu first; a point on no
    // entry gives no child.
    QAction* a = menu_->actionAt(menu_->mapFromGlobal(QPoint(x, y)));
    return a ? child(int(menu_->actions().indexOf(a))) : nullptr;
}

QAccessibleInterface* MenuAccessible::focusChild() const {
    QAction* a = menu_->activeAction();
    // The visibility check keeps a closed menu from reporting a focused entry, matching the
    // entry's own focused state.
    return a && menu_->isVisible() ? child(int(menu_->actions().indexOf(a))) : nullptr;
}
