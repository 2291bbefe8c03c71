// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/controls/TAnimate.h"

#include "forms/core/AccessibleNotify.h"
#include "forms/core/Exceptions.h"
#include "forms/core/TApplication.h"
#include "forms/graphics/AviClip.h"
#include "forms/graphics/Glyph.h"

#include <QPainter>

class AnimateWidget : public QWidget {
public:
    explicit AnimateWidget(TAnimate* owner) : owner_(owner) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The control's look with frame `index` (counted from 0) on its colour.
    void paintLook(QPainter& p, int index) const {
        p.fillRect(rect(), palette().color(QPalette::Window));
        if (index < 0 || index >= int(owner_->frames_.size())) return;
        const QImage& frame = owner_->frames_[size_t(index)];
        const QPoint at =
            owner_->center_ ? QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2)
                            : QPoint();
        p.drawImage(at, frame);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintLook(p, owner_->current_ - 1);
    }

private:
    TAnimate* owner_;
};

namespace {
std::vector<TAnimate*>& allAnimations() {
    static std::vector<TAnimate*> all;
    return all;
}
} // namespace

TAnimate::TAnimate(TComponent* AOwner) : TControl(AOwner, new AnimateWidget(this), true) {
    allAnimations().push_back(this);
    // While a media request holds the loop, the animations go on.
    [[maybe_unused]] static const bool goesOn =
        (TApplication::AddWaitWork(&TAnimate::AdvanceDueFrames), true);
    view_ = static_cast<AnimateWidget*>(Widget());
    timer_.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
}

TAnimate::~TAnimate() {
    std::erase(allAnimations(), this);
}

void TAnimate::AdvanceDueFrames() {
    for (TAnimate* animation : allAnimations())
        if (animation->timer_.isActive() && animation->timer_.remainingTime() == 0) {
            animation->timer_.start(); // the next frame one interval from now
            animation->tick();
        }
}

void TAnimate::openClip() {
    if (!frames_.empty()) return;
    std::vector<QImage> frames;
    int usPerFrame = 100000;
    try {
        const AviClip clip = AviClip::load(FileName);
        frames = clip.frames();
        usPerFrame = int(clip.microsecondsPerFrame());
    } catch (const std::exception&) {
        throw EInvalidOperation(QStringLiteral("Cannot open AVI"));
    }
    if (frames.empty()) throw EInvalidOperation(QStringLiteral("Cannot open AVI"));
    if (transparent_) {
        // The clip's background, its first frame's top-left colour, shows the control's colour.
        const QRgb key = frames.front().pixel(0, 0);
        for (QImage& f : frames)
            f = TransparentColour(f, key);
    }
    frames_ = std::move(frames);
    timer_.setInterval(std::max(10, usPerFrame / 1000));
    if (autoSize_)
        SetBounds(GetLeft(), GetTop(), frames_.front().width(), frames_.front().height());
    // Opening resets the frame range to the whole clip.
    startFrame_ = 1;
    stopFrame_ = int(frames_.size());
}

void TAnimate::play(int from, int to) {
    playFrom_ = std::clamp(from, 1, FrameCount());
    playTo_ = std::clamp(to, playFrom_, FrameCount());
    loopsDone_ = 0;
    showFrame(playFrom_);
    timer_.start();
}

void TAnimate::stop() {
    timer_.stop();
    if (Open()) showFrame(startFrame_);
}

void TAnimate::tick() {
    if (current_ < playTo_) return showFrame(current_ + 1, true);
    ++loopsDone_;
    if (Repetitions > 0 && loopsDone_ >= Repetitions) {
        timer_.stop();
        active_ = false;
        view_->update(); // the backing store takes the frame it stays on
        notifyPlaying();
        return;
    }
    showFrame(playFrom_, true);
}

// While playing, frames go straight to the screen when they can; the first and
// the last frame shown also go through the backing store, so that it holds the
// frame at rest whenever the window is drawn again from it.
void TAnimate::showFrame(int frame, bool playing) {
    current_ = frame;
    if (!playing || !showOnScreen()) view_->update();
    if (OnFrameShown) OnFrameShown(frame);
}

bool TAnimate::showOnScreen() {
    const QColor colour = view_->palette().color(QPalette::Window);
    if (!screenFrames_.Loaded() || looksSize_ != view_->size() || looksColour_ != colour) {
        if (!view_->isVisible()) return false;
        std::vector<QImage> looks;
        for (int i = 0; i < FrameCount(); ++i) {
            QImage look(view_->size(), QImage::Format_RGB32);
            QPainter p(&look);
            view_->paintLook(p, i);
            looks.push_back(std::move(look));
        }
        screenFrames_.Load(std::move(looks));
        looksSize_ = view_->size();
        looksColour_ = colour;
    }
    return screenFrames_.Show(view_, current_ - 1);
}

void TAnimate::SetActive(const bool& v) {
    if (v == active_ && (!v || timer_.isActive())) return;
    if (!v) {
        active_ = false;
        stop();
        notifyPlaying();
        return;
    }
    if (!laidOut_) { // noted now, started once the form is laid out
        active_ = true;
        return;
    }
    // The range is taken before the clip opens: the first playing uses the
    // stored frames, every later one the range the opening set.
    const int from = startFrame_, to = stopFrame_;
    openClip();
    active_ = true;
    play(from, to > 0 ? to : FrameCount());
    notifyPlaying();
}

void TAnimate::notifyPlaying() {
    QAccessible::State changed;
    changed.animated = true;
    NotifyAccessibleState(view_, changed);
}

void TAnimate::LayoutDone() {
    laidOut_ = true;
    if (active_) {
        active_ = false;
        SetActive(true);
    }
}

bool TAnimate::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("Active"))
        active_ = value.Bool();
    else if (name == QLatin1String("StartFrame"))
        startFrame_ = value.Int();
    else if (name == QLatin1String("StopFrame"))
        stopFrame_ = value.Int();
    else if (name == QLatin1String("Repetitions"))
        Repetitions = value.Int();
    else if (name == QLatin1String("AutoSize"))
        autoSize_ = value.Bool();
    else if (name == QLatin1String("Center"))
        center_ = value.Bool();
    else if (name == QLatin1String("Transparent"))
        transparent_ = value.Bool();
    else if (name == QLatin1String("Timers"))
        value.Bool(); // always played by a timer of the loop
    else if (name == QLatin1String("FileName"))
        FileName = value.Str();
    else if (name == QLatin1String("CommonAVI")) {
        if (value.Ident() == QLatin1String("aviFindFile"))
            FileName = QStringLiteral(":/forms/findfile.avi");
        else if (value.Ident() != QLatin1String("aviNone"))
            throw ELayoutValueError{QStringLiteral("no clip '%1'").arg(value.text)};
    } else
        return TControl::SetProperty(name, value);
    return true;
}
