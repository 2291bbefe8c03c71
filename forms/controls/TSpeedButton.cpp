// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/controls/TSpeedButton.h"

#include "forms/core/AccessibleNotify.h"
#include "forms/core/SyntheticBold.h"
#include "forms/core/TApplication.h"
#include "forms/graphics/Glyph.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

class SpeedButtonWidget : public QWidget {
public:
    explicit SpeedButtonWidget(TSpeedButton* owner) : owner_(owner) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    bool held = false;      // the left button went down over the button
    bool inside = false;    // and the pointer is still over it
    bool spaceHeld = false; // Space went down while the button had the focus

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionButton opt;
        opt.initFrom(this);
        const bool down = owner_->Down();
        opt.state |= down ? (QStyle::State_Sunken | QStyle::State_On) : QStyle::State_Raised;
        // The focus mark is drawn below, only while the button has the focus
        // (a screen reader runs); the face itself is drawn without it.
        opt.state &= ~QStyle::State_HasFocus;
        style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

        // Content centred; when held down the glyph moves one pixel to the right.
        const QImage& glyph = owner_->glyph_;
        const QString& caption = owner_->caption_;
        const QFontMetrics fm(font());
        const int textW = caption.isEmpty() ? 0 : fm.horizontalAdvance(caption);
        const int gap = (!glyph.isNull() && textW) ? owner_->spacing_ : 0;
        const int total = glyph.width() + gap + textW;
        int x = (width() - total) / 2;
        if (!glyph.isNull()) {
            p.drawImage(QPoint(x + (down ? 1 : 0), (height() - glyph.height()) / 2), glyph);
            x += glyph.width() + gap;
        }
        if (textW) {
            p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     QPalette::ButtonText));
            DrawText(p, QRect(x, 0, textW, height()), Qt::AlignVCenter | Qt::AlignLeft, caption,
                     owner_->EffectiveFont().SynthesisedBold());
        }
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect().adjusted(3, 3, -3, -3);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
    // Space presses the focused button as the left mouse button does: held
    // down while the key is, fired as it is let go; Enter fires at once.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Space && !e->modifiers()) {
            if (!e->isAutoRepeat()) spaceHeld = true, update();
        } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                   !(e->modifiers() & ~Qt::KeypadModifier)) {
            if (!e->isAutoRepeat()) owner_->Click();
        } else {
            e->ignore();
        }
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (e->key() != Qt::Key_Space || e->isAutoRepeat() || !spaceHeld) return e->ignore();
        spaceHeld = false;
        update();
        owner_->Click();
    }
    void focusInEvent(QFocusEvent* e) override { update(), QWidget::focusInEvent(e); }
    void focusOutEvent(QFocusEvent* e) override {
        spaceHeld = false; // a press that lost the focus is no press
        update();
        QWidget::focusOutEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return e->ignore();
        held = inside = true;
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!held) return;
        const bool now = rect().contains(e->position().toPoint());
        if (now != inside) inside = now, update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !held) return e->ignore();
        const bool fire = inside && rect().contains(e->position().toPoint());
        held = inside = false;
        update();
        if (fire) owner_->Click();
    }

private:
    TSpeedButton* owner_;
};

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TControl(AOwner, new SpeedButtonWidget(this), false) {
    button_ = static_cast<SpeedButtonWidget*>(Widget());
}

void TSpeedButton::SetCaption(const QString& c) {
    caption_ = c;
    button_->update();
    NotifyAccessible(button_, QAccessible::NameChanged);
}

bool TSpeedButton::Down() const {
    return (button_->held && button_->inside) || button_->spaceHeld;
}

// A focused button that hides hands the focus to the shown button in its
// place (expand and collapse share theirs, as Author and Exit do), so that
// the focus stays where it was for whoever follows it.
void TSpeedButton::SetVisible(const bool& v) {
    if (!v && button_->window()->focusWidget() == button_ && Parent()) {
        for (TControl* c : Parent()->Controls()) {
            QWidget* w = c->Widget();
            if (c != this && dynamic_cast<TSpeedButton*>(c) && !w->isHidden() &&
                w->geometry() == button_->geometry() && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    TControl::SetVisible(v);
}

// The keyboard reaches the button only while a screen reader runs; even then
// a mouse click leaves the focus where it is.
bool TSpeedButton::FocusForScreenReader(bool runs) {
    button_->setFocusPolicy(runs ? Qt::TabFocus : Qt::NoFocus);
    return runs;
}

void TSpeedButton::Click() {
    Application->CallHandler(OnClick, this);
}

bool TSpeedButton::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("Caption"))
        caption_ = value.Str();
    else if (name == QLatin1String("Glyph"))
        glyph_ = TransparentByBottomLeft(LoadPicture(value.Str()));
    else if (name == QLatin1String("Spacing"))
        spacing_ = value.Int();
    // The content is always centred, one picture, on a raised face: these
    // settings are checked but change nothing.
    else if (name == QLatin1String("Flat") || name == QLatin1String("Transparent"))
        value.Bool();
    else if (name == QLatin1String("NumGlyphs") || name == QLatin1String("Margin"))
        value.Int();
    else if (name == QLatin1String("Layout"))
        value.Ident();
    else
        return TControl::SetProperty(name, value);
    return true;
}

bool TSpeedButton::SetEvent(const QString& name, TNotifyEvent handler) {
    if (name != QLatin1String("OnClick")) return false;
    OnClick = std::move(handler);
    return true;
}
