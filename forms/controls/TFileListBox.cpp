// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/controls/TFileListBox.h"

#include "forms/controls/TEdit.h"
#include "forms/core/AccessibleNotify.h"
#include "forms/core/SyntheticBold.h"
#include "forms/core/TApplication.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cmath>

namespace {
// Rows of the list's item height, each text drawn 2 pixels from the left edge.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const TControl& list, const int& height, QObject* parent)
        : QStyledItemDelegate(parent), list_(list), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), height_);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        if (selected) p->fillRect(option.rect, pal.color(QPalette::Highlight));
        p->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->setFont(option.font);
        DrawText(*p, option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                 index.data().toString(), list_.EffectiveFont().SynthesisedBold());
    }

private:
    const TControl& list_;
    const int& height_;
};
} // namespace

class FileListView : public QListView {
public:
    explicit FileListView(TFileListBox* owner) : owner_(owner) {
        setUniformItemSizes(true);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        // A view does not own its delegate: the view is made its parent.
        setItemDelegate(new RowDelegate(*owner, owner->itemHeight_, this));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || owner_->Count() == 0) return e->ignore();
        // Below the last entry the click selects the last one, as list boxes do.
        const QModelIndex at = indexAt(e->position().toPoint());
        owner_->ClickItem(at.isValid() ? at.row() : owner_->Count() - 1);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void keyPressEvent(QKeyEvent* e) override {
        // Enter and Space choose the entry under the focus again, as a click
        // on the selected entry does: the one way to it without a pointer
        // while the list holds a single entry.
        const int key = e->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (currentIndex().isValid()) owner_->ClickItem(currentIndex().row());
            return;
        }
        const int before = currentIndex().row();
        QListView::keyPressEvent(e);
        const int after = currentIndex().row();
        if (after >= 0 && after != before) owner_->ClickItem(after);
    }

    void focusInEvent(QFocusEvent* e) override {
        QListView::focusInEvent(e);
        // The toolkit tells of the list's own focus once this returns; the
        // selected entry's focus follows it, so that a screen reader names
        // the entry and not only the list.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (hasFocus()) tellCurrentEntry();
            },
            Qt::QueuedConnection);
    }

private:
    void tellCurrentEntry() {
        const QModelIndex current = currentIndex();
        if (!current.isValid() || !QAccessible::isActive()) return;
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
        QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
        QAccessibleInterface* entry =
            table ? table->cellAt(current.row(), current.column()) : nullptr;
        if (entry) NotifyAccessiblePart(this, list->indexOfChild(entry), QAccessible::Focus);
    }

    TFileListBox* owner_;
};

// The view only keeps the pointer while the members are made.
TFileListBox::TFileListBox(TComponent* AOwner) : TControl(AOwner, new FileListView(this), true) {
    view_ = static_cast<FileListView*>(Widget());
    view_->setModel(&model_);
    QObject::connect(&model_, &FileListModel::ItemIndexChanged, view_,
                     [this](int index) { syncSelection(index); });
    QObject::connect(&model_, &QAbstractItemModel::modelReset, view_,
                     [this] { syncSelection(model_.ItemIndex()); });
    SetColor(clWindow);
}

TFileListBox::~TFileListBox() = default;

// The list's interface is the toolkit's own, which reads the texts from the
// view. (The toolkit builds that interface as the view takes them, as it does
// anyway when the view is shown.)
void TFileListBox::applyAccessibleTexts() {
    view_->setAccessibleName(AccessibleName());
    view_->setAccessibleDescription(AccessibleDescription());
}

QWidget* TFileListBox::View() const {
    return view_;
}

void TFileListBox::syncSelection(int index) {
    const QModelIndex i = model_.index(index, 0);
    if (i.isValid()) {
        view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(i);
    } else {
        view_->selectionModel()->clear();
    }
}

void TFileListBox::ClickItem(int index) {
    if (index < 0 || index >= Count()) return;
    const bool changed = model_.SelectItem(index);
    Application->CallHandler(OnClick, this);
    // The line follows a click that changed the selection, after the handler.
    if (changed) model_.UpdateLine();
}

bool TFileListBox::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("ItemHeight"))
        itemHeight_ = value.Int();
    else if (name == QLatin1String("FileEdit"))
        fileEditName_ = value.Ident();
    else if (name == QLatin1String("Mask"))
        model_.SetMask(value.Str());
    else if (name == QLatin1String("FileType"))
        value.SetItems(); // every kind is listed
    else if (name == QLatin1String("IntegralHeight") || name == QLatin1String("ShowGlyphs"))
        value.Bool();
    else
        return TControl::SetProperty(name, value);
    return true;
}

bool TFileListBox::SetEvent(const QString& name, TNotifyEvent handler) {
    if (name != QLatin1String("OnClick")) return false;
    OnClick = std::move(handler);
    return true;
}

void TFileListBox::Loaded() {
    TControl::Loaded();
    if (!fileEditName_.isEmpty()) {
        fileEdit_ = dynamic_cast<TEdit*>(Owner()->FindComponent(fileEditName_));
        if (!fileEdit_)
            throw ELayoutValueError{QStringLiteral("no edit named '%1'").arg(fileEditName_)};
        QObject::connect(&model_, &FileListModel::LineUpdate, view_, [this](const QString& text) {
            fileEdit_->Text = text;
            fileEdit_->SelectAll();
        });
    }
    // With its line linked, the list reads its folder, the working folder.
    model_.ReadFolder();
}

void TFileListBox::ScaleBy(int num, int den) {
    TControl::ScaleBy(num, den);
    itemHeight_ = static_cast<int>(std::lround(double(itemHeight_) * num / den));
}
