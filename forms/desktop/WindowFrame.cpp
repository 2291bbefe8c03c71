#include "forms/desktop/WindowFrame.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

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
QMargins marginsAround(const QWidget* window) {
    const QRect f = window->frameGeometry(), g = window->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}
} // namespace

QMargins FrameMargins(QWidget* window, bool* known) {
    const QWindow* native = window->windowHandle();
    const QMargins own = native ? native->frameMargins() : QMargins();
    if (known) *known = !own.isNull();
    if (!own.isNull()) return own;
    QWidget* active = QApplication::activeWindow();
    if (active && active != window) return marginsAround(active);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !marginsAround(other).isNull())
            return marginsAround(other);
    return {};
}
