// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/HintDisplay.h"

#include "forms/core/TApplication.h"
#include "forms/core/TControl.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScreen>

// Returns the text before the first "|", or the whole hint when there is none: "Save|Writes the
// file" gives "Save", and an empty hint stays empty.
QString ShortHint(const QString& hint) {
    return hint.section(QLatin1Char('|'), 0, 0);
}

// Both timers are single-shot, so each start fires only once: pause_ brings the hint up after the
// pointer rests, and hide_ takes it down again. The filter on the whole application sees the
// pointer and key events of every widget.
HintDisplay::HintDisplay(TApplication& app) : app_(app) {
    pause_.setSingleShot(true);
    hide_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, [this] { show(); });
    connect(&hide_, &QTimer::timeout, this, [this] { Cancel(); });
    qApp->installEventFilter(this);
}

// The hint window has no parent, so it is deleted here, after the filter is gone.
HintDisplay::~HintDisplay() {
    qApp->removeEventFilter(this);
    delete window_;
}

QLabel* HintDisplay::Visible() const {
    return window_ && window_->isVisible() ? window_ : nullptr;
}

// over_ and shownForOver_ stay as they are, so a cancelled hint does not return while the pointer
// stays on the same control.
void HintDisplay::Cancel() {
    pause_.stop();
    hide_.stop();
    if (window_) window_->hide();
}

void HintDisplay::pointerOver(TControl* control) {
    // Mouse moves within one control return here, so they do not restart a pause that is already
    // running.
    if (control == over_) return;
    // The pointer moved onto another control: the hint may show again later.
    Cancel();
    over_ = control;
    shownForOver_ = false;
    // The pause starts only when hints are on for the application and for the control, and the
    // control has hint text; otherwise no timer runs.
    if (control && app_.ShowHint && control->GetShowHint() && !control->GetHint().isEmpty())
        pause_.start(app_.HintPause);
}

void HintDisplay::show() {
    // No hint shows while no window of the program is active. The flag is set first, so a
    // control's hint shows at most once per visit.
    if (!over_ || shownForOver_ || !QApplication::activeWindow()) return;
    shownForOver_ = true;
    if (!window_) {
        // The window is made on the first showing and then reused. It is a frameless tool-tip
        // window.
        window_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        window_->setWordWrap(true);
        window_->setMargin(2);
        window_->setFrameStyle(QFrame::Box | QFrame::Plain);
        window_->setAutoFillBackground(true);
    }
    // The palette is set on every showing, so a change to HintColor takes effect on the next hint.
    QPalette p = window_->palette();
    p.setColor(QPalette::Window, ColorToRGB(app_.HintColor));
    p.setColor(QPalette::WindowText, ColorToRGB(clInfoText));
    window_->setPalette(p);
    window_->setText(ShortHint(over_->GetHint()));
    // Word-wrapped within a third of the screen, below the pointer, on the desktop.
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // On a desktop 1920 pixels wide the text wraps at 640 pixels; it never wraps narrower than
    // 100.
    window_->setMaximumWidth(std::max(100, desk.width() / 3));
    window_->adjustSize();
    QPoint at = cursor + QPoint(0, 20);
    // Keeps the right edge on the desktop: on a desktop spanning 0..1919, a window 300 wide with
    // the cursor at x 1800 moves to x 1620.
    at.setX(std::clamp(at.x(), desk.left(), desk.right() - window_->width() + 1));
    // When the hint would run past the bottom, it goes above the cursor with a 4-pixel gap
    // instead. The next line keeps its top on the desktop.
    if (at.y() + window_->height() > desk.bottom() + 1) at.setY(cursor.y() - window_->height() - 4);
    at.setY(std::max(at.y(), desk.top()));
    window_->move(at);
    window_->show();
    hide_.start(app_.HintHidePause);
}

// Always returns false: the filter only watches, and every event still reaches its target.
bool HintDisplay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        // Events of the hint window itself are skipped. The widget under the pointer is asked for,
        // not the watched one, because the event may be delivered to a parent. A widget that is no
        // control gives nullptr, which cancels the hint.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != window_) {
            QWidget* under = QApplication::widgetAt(QCursor::pos());
            pointerOver(under ? TControl::FromWidget(under) : nullptr);
        }
        break;
    case QEvent::Leave:
        // Leaving a control for its parent's background brings no Enter: ask
        // what lies under the pointer now.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w != window_) {
            // Leaving a top-level window means the pointer has left the program.
            QWidget* under = w->isWindow() ? nullptr : QApplication::widgetAt(QCursor::pos());
            pointerOver(under ? TControl::FromWidget(under) : nullptr);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ApplicationStateChange:
    case QEvent::WindowDeactivate:
        // With no hint showing, only the pending pause stops. The pointer must then move to
        // another control and back, because pointerOver ignores the same control.
        if (window_ && window_->isVisible())
            Cancel();
        else
            pause_.stop();
        break;
    default:
        break;
    }
    return false;
}
