// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/TControl.h"

#include "forms/core/AccessibleNotify.h"

#include <QVariant>
#include <cmath>

namespace {
// Property under which each widget stores a pointer back to its control; FromWidget reads it.
const char* const controlKey = "lunohrai.control";

int scaled(int v, int num, int den) {
    // Rounds to nearest, halves away from zero: v=75, num=13, den=10 gives 97.5, which becomes 98.
    return static_cast<int>(std::lround(static_cast<double>(v) * num / den));
}
} // namespace

TControl::TControl(TComponent* AOwner, QWidget* widget, bool windowed)
    : TComponent(AOwner), widget_(widget), windowed_(windowed), font_([this] {
          // Setting any Font property through Font detaches the control from its parent's font,
          // then reapplies font and colour to it and its whole subtree.
          parentFont_ = false;
          Changed();
      }) {
    widget_->setProperty(controlKey, QVariant::fromValue(static_cast<void*>(this)));
}

TControl::~TControl() {
    if (parent_) std::erase(parent_->controls_, this);
    for (TControl* child : controls_)
        child->parent_ = nullptr;
    // A QPointer becomes null once Qt has deleted the widget, for instance with a parent widget,
    // so the delete is then a no-op. Deleting the widget also deletes its Qt child widgets.
    delete widget_.data();
}

TControl* TControl::FromWidget(const QWidget* widget) {
    // Walks up from an inner sub-widget to the widget carrying the back pointer. It stops at the
    // top-level window, so it never reaches a control in another window.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(controlKey);
        if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
        if (w->isWindow()) break;
    }
    return nullptr;
}

void TControl::SetParent(TControl* parent) {
    // Removing first means a repeated call with the same parent, as Loaded makes, moves this
    // control to the end of the list without duplicating it. A null parent only detaches; the
    // widget keeps its Qt parent.
    if (parent_) std::erase(parent_->controls_, this);
    parent_ = parent;
    if (!parent) return;
    parent->controls_.push_back(this);
    widget_->setParent(parent->ClientWidget());
    // Bounds and visibility are only stored while unparented, so they reach the widget here.
    widget_->setGeometry(left_, top_, width_, height_);
    widget_->setVisible(visible_);
    Changed();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left, top_ = top, width_ = width, height_ = height;
    // Before SetParent the values are only stored.
    if (parent_) widget_->setGeometry(left, top, width, height);
}

void TControl::SetVisible(const bool& v) {
    visible_ = v;
    if (parent_) widget_->setVisible(v);
}

void TControl::SetEnabled(const bool& v) {
    enabled_ = v;
    // Unlike bounds, enabled state reaches the widget even before the control is parented.
    widget_->setEnabled(v);
    Changed();
}

void TControl::SetColor(const TColor& c) {
    color_ = c;
    parentColor_ = false;
    Changed();
}

void TControl::SetHint(const QString& h) {
    hint_ = h;
    applyAccessibleTexts();
}

QString TControl::AccessibleDescription() const {
    // An empty stored description falls back to the hint.
    return accessibleDescription_.isEmpty() ? hint_ : accessibleDescription_;
}

// The control's interface reads the texts from the control when asked. They
// are not given to the widget: the toolkit then builds the widget's interface
// at once, whether anything listens or not.
void TControl::applyAccessibleTexts() {
    NotifyAccessible(widget_, QAccessible::NameChanged);
    NotifyAccessible(widget_, QAccessible::DescriptionChanged);
}

bool TControl::GetShowHint() const {
    // Follows the parent chain up to the first control with its own setting; the top control uses
    // its own value.
    if (parentShowHint_ && parent_) return parent_->GetShowHint();
    return showHint_;
}

const TFont& TControl::EffectiveFont() const {
    if (parentFont_ && parent_) return parent_->EffectiveFont();
    return font_.Data;
}

TColor TControl::EffectiveColor() const {
    if (parentColor_ && parent_) return parent_->EffectiveColor();
    return color_;
}

void TControl::Changed() {
    applyFont();
    applyColor();
    // Recursing to every child lets controls that inherit font or colour pick up the change.
    for (TControl* child : controls_)
        child->Changed();
}

void TControl::applyFont() {
    const TFont& f = EffectiveFont();
    widget_->setFont(f.ToQFont());
    QPalette p = widget_->palette();
    const QColor text = ColorToRGB(f.Color);
    // The font colour goes to three roles, so labels, edit text and button captions all use it.
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    widget_->setPalette(p);
}

void TControl::applyColor() {
    QPalette p = widget_->palette();
    const QColor c = ColorToRGB(EffectiveColor());
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    widget_->setPalette(p);
}

bool TControl::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("Left"))
        left_ = value.Int();
    else if (name == QLatin1String("Top"))
        top_ = value.Int();
    else if (name == QLatin1String("Width"))
        width_ = value.Int();
    else if (name == QLatin1String("Height"))
        height_ = value.Int();
    else if (name == QLatin1String("Visible"))
        visible_ = value.Bool();
    else if (name == QLatin1String("Enabled"))
        SetEnabled(value.Bool());
    else if (name == QLatin1String("Color"))
        color_ = ColorFromLayout(value), parentColor_ = false;
    else if (name == QLatin1String("ParentColor"))
        parentColor_ = value.Bool();
    else if (name == QLatin1String("ParentFont"))
        parentFont_ = value.Bool();
    else if (name.startsWith(QLatin1String("Font."))) {
        // mid(5) strips "Font.", e.g. "Font.Height" becomes "Height". A name the font rejects
        // counts as an unknown property.
        if (!font_.Data.SetProperty(name.mid(5), value)) return false;
        parentFont_ = false;
    } else if (name == QLatin1String("Cursor"))
        widget_->setCursor(CursorFromName(value.Ident()));
    else if (name == QLatin1String("Hint"))
        SetHint(value.Str());
    else if (name == QLatin1String("AccessibleName"))
        accessibleName_ = value.Str(), applyAccessibleTexts();
    else if (name == QLatin1String("AccessibleDescription"))
        accessibleDescription_ = value.Str(), applyAccessibleTexts();
    else if (name == QLatin1String("ShowHint"))
        showHint_ = value.Bool(), parentShowHint_ = false;
    else if (name == QLatin1String("ParentShowHint"))
        parentShowHint_ = value.Bool();
    else if (name == QLatin1String("TabOrder"))
        tabOrder_ = value.Int();
    else if (name == QLatin1String("TabStop"))
        value.Bool(); // checked only: every windowed control here is a tab stop
    else if (name == QLatin1String("PopupMenu"))
        popupMenuName_ = value.Ident();
    else
        return false;
    // Once parented, any accepted setting reapplies the stored bounds to the widget.
    if (parent_) SetBounds(left_, top_, width_, height_);
    return true;
}

bool TControl::InsertChild(TComponent* child) {
    auto* control = dynamic_cast<TControl*>(child);
    if (!control) return false;
    control->SetParent(this);
    return true;
}

void TControl::Loaded() {
    if (!popupMenuName_.isEmpty()) {
        // A form holds its menus itself; a control's menu belongs to its form.
        TComponent* found = FindComponent(popupMenuName_);
        // The control's own components are searched first, then its owner's.
        if (!found && Owner()) found = Owner()->FindComponent(popupMenuName_);
        // A component of that name that is not a menu counts as missing and throws.
        popupMenu_ = dynamic_cast<PopupMenuInterface*>(found);
        if (!popupMenu_)
            throw ELayoutValueError{QStringLiteral("no menu named '%1'").arg(popupMenuName_)};
    }
    // A null parent_ leaves the widget unplaced.
    SetParent(parent_); // places the widget with its final settings
}

void TControl::ScaleBy(int num, int den) {
    SetBounds(scaled(left_, num, den), scaled(top_, num, den), scaled(width_, num, den),
              scaled(height_, num, den));
    // An inherited font is not scaled here, since it scales with its parent's. Example: num=13,
    // den=10 turns left 20 into 26.
    if (!parentFont_) font_.Data.Scale(num, den);
    Changed();
}
