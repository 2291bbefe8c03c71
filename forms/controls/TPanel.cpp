// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/controls/TPanel.h"

#include "forms/core/AccessibleNotify.h"
#include "forms/core/SyntheticBold.h"

#include <QPainter>

namespace {
// One frame `width` pixels thick just inside `r`: top and left edges in `topLeft`,
// bottom and right edges (with the top-right and bottom-left corners) in
// `bottomRight`. Returns the rectangle inside it.
QRect frame3D(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight, int width) {
    // Each pass paints one ring and moves r in a pixel on every side; the size test stops early
    // once nothing is left. Example: r at (0,0) sized 10x10 with width 2 returns (2,2) sized 6x6.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
    return r;
}

TBevelCut bevelFromLayout(const LayoutValue& value) {
    // The index in this list becomes the enum value returned below, so it must follow TBevelCut's
    // order: bvNone 0, bvLowered 1, bvRaised 2, bvSpace 3.
    static const QStringList names{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
    const auto i = names.indexOf(value.Ident());
    if (i < 0) throw ELayoutValueError{QStringLiteral("unknown bevel '%1'").arg(value.text)};
    return static_cast<TBevelCut>(i);
}
} // namespace

class PanelWidget : public QWidget {
public:
    explicit PanelWidget(TPanel* owner) : owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor face = palette().color(QPalette::Window);
        const QColor shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
        // bvNone takes no room, while the other cuts each take BevelWidth pixels; lowered puts the
        // shadow top-left so the face looks sunk, raised the reverse, and space uses the face
        // colour on both sides.
        const auto bevel = [&](QRect r, TBevelCut cut) {
            switch (cut) {
            case TBevelCut::bvLowered:
                return frame3D(p, r, shadow, light, owner_->bevelWidth_);
            case TBevelCut::bvRaised:
                return frame3D(p, r, light, shadow, owner_->bevelWidth_);
            case TBevelCut::bvSpace:
                return frame3D(p, r, face, face, owner_->bevelWidth_);
            case TBevelCut::bvNone:
                break;
            }
            return r;
        };
        // The order is outer bevel, a BorderWidth ring of face colour, inner bevel, then the rest
        // is filled. With the defaults (raised, width 1, border 0, no inner) a 100x40 panel gets a
        // 98x38 face at (1,1).
        QRect r = bevel(rect(), owner_->bevelOuter_);
        r = frame3D(p, r, face, face, owner_->borderWidth_);
        r = bevel(r, owner_->bevelInner_);
        p.fillRect(r, face);
        if (!owner_->caption_.isEmpty()) {
            p.setPen(palette().color(QPalette::WindowText));
            // The caption is centred in the area left inside the bevels, not in the whole widget.
            DrawText(p, r, Qt::AlignCenter | Qt::TextSingleLine, owner_->caption_,
                     owner_->EffectiveFont().SynthesisedBold());
        }
    }

private:
    TPanel* owner_;
};

TPanel::TPanel(TComponent* AOwner) : TControl(AOwner, new PanelWidget(this), true) {
    view_ = static_cast<PanelWidget*>(Widget());
}

void TPanel::SetCaption(const QString& c) {
    caption_ = c;
    view_->update();
    NotifyAccessible(view_, QAccessible::NameChanged);
}

// A panel, named by its caption when it has one.
bool TPanel::SetProperty(const QString& name, const LayoutValue& value) {
    // Caption goes through SetCaption so assistive technology hears of the new name; BevelWidth is
    // kept at least 1 and BorderWidth at least 0.
    if (name == QLatin1String("Caption"))
        SetCaption(value.Str());
    else if (name == QLatin1String("BevelOuter"))
        bevelOuter_ = bevelFromLayout(value);
    else if (name == QLatin1String("BevelInner"))
        bevelInner_ = bevelFromLayout(value);
    else if (name == QLatin1String("BevelWidth"))
        bevelWidth_ = std::max(1, value.Int());
    else if (name == QLatin1String("BorderWidth"))
        borderWidth_ = std::max(0, value.Int());
    else
        return TControl::SetProperty(name, value);
    // Only names handled here reach the repaint; the others return to the base above.
    view_->update();
    return true;
}
