// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/controls/TEdit.h"

#include "forms/core/TApplication.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>

// Holds the editing widget, filling it, once it is made; takes the focus in
// the tab order for it until then, and passes on focus given to it later.
class EditHost : public QWidget {
public:
    explicit EditHost(TEdit* owner) : owner_(owner) {}
    // Set once the edit is made: the host may be painted before.
    bool ready = false;

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::Paint: // in view: its height is now seen, and its text
            owner_->fitPendingHeight();
            if (ready) owner_->makeLineEditSoon();
            break;
        case QEvent::FocusIn: // given to the host by a caller: the editing widget takes it
            owner_->LineEdit()->setFocus(static_cast<QFocusEvent*>(e)->reason());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
            owner_->LineEdit();
            break;
        case QEvent::Resize:
            if (owner_->edit_) owner_->edit_->setGeometry(rect());
            break;
        default:
            break;
        }
        return QWidget::event(e);
    }

private:
    TEdit* owner_;
};

TEdit::TEdit(TComponent* AOwner) : TControl(AOwner, new EditHost(this), true) {
    host_ = static_cast<EditHost*>(Widget());
    host_->setFocusPolicy(Qt::StrongFocus);
    host_->setAttribute(Qt::WA_InputMethodEnabled);
    host_->setCursor(Qt::IBeamCursor); // the editing widget's own pointer
    SetColor(clWindow);
    host_->ready = true;
}

// In view, the host is painted. Before the program's first paint the
// editing widget waits for it (the window need not wait for a QLineEdit of
// its own); afterwards it is made now, and drawn in the same paint.
void TEdit::makeLineEditSoon() const {
    if (edit_) return;
    if (!Application) return void(LineEdit());
    Application->AfterFirstPaint([host = QPointer<QWidget>(host_), this] {
        if (host) LineEdit();
    });
}

QLineEdit* TEdit::LineEdit() const {
    if (edit_) return edit_;
    // Made with the host's font and colours, which it inherits.
    edit_ = new QLineEdit(host_);
    edit_->setText(text_);
    copyAccessibleTexts();
    if (selectAll_) edit_->selectAll();
    edit_->setContextMenuPolicy(Qt::DefaultContextMenu); // its own editing menu
    edit_->setGeometry(host_->rect());
    edit_->setFocusPolicy(Qt::StrongFocus);
    // Made before the form's tab order is set (when the host is polished),
    // it takes the host's place once that order is set.
    if (tabOrderSet_) takeHostsTabPlace();
    edit_->show();
    return edit_;
}

// A screen reader meets the editing widget, as a user of the line does.
bool TEdit::FocusForScreenReader(bool runs) {
    if (runs) makeLineEditSoon();
    return false;
}

void TEdit::applyAccessibleTexts() {
    TControl::applyAccessibleTexts();
    if (edit_) copyAccessibleTexts();
}

// The editing widget speaks for the line with the line's texts.
void TEdit::copyAccessibleTexts() const {
    edit_->setAccessibleName(AccessibleName());
    edit_->setAccessibleDescription(AccessibleDescription());
}

// The editing widget takes the host's place in the tab order, right after
// it; the host itself takes the focus no more.
void TEdit::takeHostsTabPlace() const {
    QWidget::setTabOrder(host_, edit_);
    host_->setFocusPolicy(Qt::NoFocus);
}

void TEdit::LayoutDone() {
    TControl::LayoutDone();
    tabOrderSet_ = true;
    if (edit_) takeHostsTabPlace();
}

QString TEdit::GetText() const {
    return edit_ ? edit_->text() : text_;
}

void TEdit::SetText(const QString& t) {
    if (edit_) return edit_->setText(t);
    text_ = t;
    selectAll_ = false; // a new text stands unselected, as in the editing widget
}

void TEdit::SelectAll() {
    if (edit_) return edit_->selectAll();
    selectAll_ = true;
}

// With AutoSize the height follows the font: its text height and the border.
// Measuring loads the font, so it waits until the edit is drawn or its height
// is asked for: an edit out of view, like the player's file-name line, costs
// no font at start-up.
void TEdit::fitHeight() {
    if (!autoSize_) return;
    fitPending_ = true;
}

void TEdit::fitPendingHeight() {
    if (!fitPending_) return;
    fitPending_ = false;
    if (!autoSize_) return;
    const int h = QFontMetrics(EffectiveFont().ToQFont()).height() + 8;
    if (h != TControl::GetHeight()) SetBounds(GetLeft(), GetTop(), GetWidth(), h);
}

int TEdit::GetHeight() const {
    const_cast<TEdit*>(this)->fitPendingHeight();
    return TControl::GetHeight();
}

void TEdit::Changed() {
    TControl::Changed();
    fitHeight();
}

void TEdit::ScaleBy(int num, int den) {
    TControl::ScaleBy(num, den);
    fitHeight();
}

bool TEdit::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("Text"))
        SetText(value.Str());
    else if (name == QLatin1String("AutoSize"))
        autoSize_ = value.Bool();
    else
        return TControl::SetProperty(name, value);
    return true;
}
