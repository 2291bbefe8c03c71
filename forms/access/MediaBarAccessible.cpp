// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/MediaBarAccessible.h"

#include "forms/controls/TMediaPlayer.h"
#include "forms/core/TApplication.h"

#include <QWidget>
#include <algorithm>

namespace {
// Indexed by TMPBtnType, so the order must follow that enum's order and hold MPButtonCount names.
const char* const buttonNames[MPButtonCount] = {"Відтворити", "Пауза",      "Стоп",
                                                "Наступний",  "Попередній", "Крок уперед",
                                                "Крок назад", "Запис",      "Вийняти"};

// The name the bar's button of that kind goes by.
QString buttonName(TMPBtnType button) {
    return QString::fromUtf8(buttonNames[button]);
}

// One button of the bar; it has no widget of its own.
class MediaButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index counts among the visible buttons, not among all button kinds. The kind is looked
    // up afresh on each call through button().
    MediaButtonAccessible(TMediaPlayer* bar, int index) : bar_(bar), index_(index) {}

    // Valid while the bar is: once its widget is going, the bar's settings are not asked.
    bool isValid() const override {
        const QAccessibleInterface* bar = parent();
        // Checks the parent's validity first, so the bar's visible buttons are read only while its
        // widget's interface still holds. An index past the shown count makes the button invalid.
        return bar && bar->isValid() && size_t(index_) < bar_->VisibleButtons().size();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const QAccessibleInterface* bar = parent();
        return bar ? bar->window() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        // The parent is the bar widget's interface, which the factory makes as MediaBarAccessible.
        QWidget* bar = bar_->Widget();
        return bar ? QAccessible::queryAccessibleInterface(bar) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    // Only Name has a value, the fixed name of the button kind. Every other text is empty.
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? buttonName(button()) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // FaceRect is in the bar widget's coordinates and is mapped to the screen, as the
    // accessibility interface requires.
    QRect rect() const override {
        const QRect face = bar_->FaceRect(index_);
        return QRect(bar_->Widget()->mapToGlobal(face.topLeft()), face.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const QWidget* w = bar_->Widget();
        s.focusable = true;
        // Focused only when the bar widget has the keyboard and its focused button is this one's
        // kind.
        s.focused = w->hasFocus() && bar_->FocusedButton() == button();
        s.disabled = !bar_->ButtonEnabled(button());
        s.invisible = !w->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    // As a click: only on a shown button whose picture is coloured.
    void doAction(const QString& name) override {
        // Ignores other action names, a hidden bar and a disabled button, just as a click would do
        // nothing there.
        if (name != pressAction() || !bar_->Widget()->isVisible() || !bar_->ButtonEnabled(button()))
            return;
        ControlAccessible::QueuePress(bar_->Widget(), [bar = bar_, b = button()] {
            // The button kind is taken when the action is asked, so the queued click presses that
            // kind even if the visible set changes meanwhile.
            Application->CallHandler([bar, b](TObject*) { bar->Click(b); }, bar);
        });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TMPBtnType button() const {
        const auto& shown = bar_->VisibleButtons();
        // An index past the shown buttons falls back to btPlay, so callers always get some kind.
        return size_t(index_) < shown.size() ? shown[size_t(index_)] : btPlay;
    }

    TMediaPlayer* bar_;
    int index_;
};
} // namespace

// The maker given to the parts list creates each button's interface on first request. The bar and
// ToolBar role go on to ControlAccessible.
MediaBarAccessible::MediaBarAccessible(TMediaPlayer* bar)
    : WithAccessibleParts([bar](int index) { return new MediaButtonAccessible(bar, index); }, bar,
                          QAccessible::ToolBar),
      bar_(bar) {}

// The count follows the visible buttons each time. The parts list uses it to bound child and
// indexOfChild.
int MediaBarAccessible::childCount() const {
    return int(bar_->VisibleButtons().size());
}

// The point comes in screen coordinates and is mapped into the bar widget before it is tested
// against each face. The first face that contains it wins.
QAccessibleInterface* MediaBarAccessible::childAt(int x, int y) const {
    const QPoint at = bar_->Widget()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
        if (bar_->FaceRect(i).contains(at)) return child(i);
    return nullptr;
}

// Returns nothing while the bar lacks the keyboard, or when its focused button is not among the
// visible ones.
QAccessibleInterface* MediaBarAccessible::focusChild() const {
    if (!bar_->Widget()->hasFocus()) return nullptr;
    const auto& shown = bar_->VisibleButtons();
    const auto at = std::find(shown.begin(), shown.end(), bar_->FocusedButton());
    return at == shown.end() ? nullptr : child(int(at - shown.begin()));
}
