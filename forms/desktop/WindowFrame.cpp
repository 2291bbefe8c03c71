// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/desktop/WindowFrame.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

// Ties in overlap keep the screen listed first, since only a larger area replaces the best.
// Example: a frame whose centre lies off every screen, overlapping A by 50×100 (5000) and B by
// 30×100 (3000), gives A; a frame overlapping none gives nullptr.
const QScreen* ScreenOf(const QRect& frame) {
    if (const QScreen* s = QGuiApplication::screenAt(frame.center())) return s;
    const QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry() & frame;
        const qint64 area = qint64(common.width()) * common.height();
        if (!common.isEmpty() && area > bestArea) best = s, bestArea = area;
    }
    return best;
}

const QScreen* ActiveScreen() {
    if (const QWidget* active = QApplication::activeWindow())
        if (const QScreen* s = ScreenOf(active->frameGeometry())) return s;
    return QGuiApplication::primaryScreen();
}

namespace {
// Each side is the gap between the frame and client rectangles. Example: frame (0,0) 810×630 and
// client (5,25) 800×600 give left 5, top 25, right 809−804 = 5 and bottom 629−624 = 5.
QMargins marginsAround(const QWidget* window) {
    const QRect f = window->frameGeometry(), g = window->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}
} // namespace

QMargins FrameMargins(QWidget* window, bool* known) {
    const QWindow* native = window->windowHandle();
    const QMargins own = native ? native->frameMargins() : QMargins();
    // The window's own margins count as known only when its platform window reports a non-zero
    // frame; with no platform window they are zero.
    if (known) *known = !own.isNull();
    if (!own.isNull()) return own;
    QWidget* active = QApplication::activeWindow();
    // The active window's margins are taken even when zero; only the scan below skips windows
    // whose margins are null.
    if (active && active != window) return marginsAround(active);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !marginsAround(other).isNull())
            return marginsAround(other);
    return {};
}

namespace {
// Waits for the window's own frame, then places the window by it.
class FramePlacement : public QObject {
public:
    FramePlacement(QWidget* window, const QMargins& assumed,
                   std::function<void(const QMargins&)> place)
        : QObject(window), window_(window), assumed_(assumed), place_(std::move(place)) {
        // Parented to the window, the object is destroyed with it if the window goes before a
        // frame arrives.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
        case QEvent::Hide:
            finish();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (const QWindow* native = window_->windowHandle()) {
                const QMargins real = native->frameMargins();
                if (real.isNull()) break;
                // The callback is taken out and the filter finished before it runs, so a
                // PlaceByFrame started from inside it no longer finds this object among the
                // window's children.
                const auto place = std::move(place_);
                finish();
                if (real != assumed_) place(real);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Unparenting keeps a later PlaceByFrame from finding it as pending; deleteLater because this
    // runs inside its own event filter.
    void finish() {
        window_->removeEventFilter(this);
        setParent(nullptr);
        deleteLater();
    }

    QWidget* window_;
    QMargins assumed_;
    std::function<void(const QMargins&)> place_;
};
} // namespace

void PlaceByFrame(QWidget* window, std::function<void(const QMargins& frame)> place) {
    // The children are copied first, as unparenting a pending placement changes the window's list.
    const QObjectList children = window->children();
    for (QObject* child : children)
        if (auto* pending = dynamic_cast<FramePlacement*>(child)) {
            window->removeEventFilter(pending);
            pending->deleteLater();
            pending->setParent(nullptr);
        }
    bool known = false;
    const QMargins frame = FrameMargins(window, &known);
    place(frame);
    if (!known) new FramePlacement(window, frame, std::move(place));
}

// Example: area (0,0) 1920×1080, outer 800×600, share 3: x = 1120/2 = 560, y = 480/3 = 160; an
// outer height above 1080 gives y = 0.
QPoint CentredIn(const QRect& area, const QSize& outer, int share) {
    return area.topLeft() + QPoint(std::max(0, (area.width() - outer.width()) / 2),
                                   std::max(0, (area.height() - outer.height()) / share));
}
