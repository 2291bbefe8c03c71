// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/desktop/TaskbarWindow.h"

#include "forms/desktop/X11Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWidget>

namespace {
TaskbarWindow* instance = nullptr;
constexpr const char* ownedProperty = "lunohraiOwnedByApplication";

// Names the taskbar window as the window's owner and keeps the window off
// the taskbar and the pager. Only X11 shows a window that takes up nothing:
// elsewhere (native Wayland) it never shows, and a window it owned would
// have no taskbar entry at all, so each window keeps its own.
void takeOver(QWidget* window) {
    QWindow* native = window->windowHandle();
    if (!native || !X11Window::Connection()) return;
    if (TaskbarWindow* owner = TaskbarWindow::Instance()) native->setTransientParent(owner);
    X11Window::SkipTaskbarAndPager(native);
}

// Takes an owned window over each time, just before it is mapped: the window
// manager forgets a window's states when it is withdrawn.
class Ownership : public QObject {
public:
    explicit Ownership(QWidget* window) : QObject(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show) takeOver(static_cast<QWidget*>(watched));
        return false;
    }
};

QList<QWidget*> ownedVisibleWindows() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (OwnedByApplication(w) && w->isVisible()) out.push_back(w);
    return out;
}
} // namespace

void OwnByApplication(QWidget* window) {
    if (!window || OwnedByApplication(window)) return;
    window->setProperty(ownedProperty, true);
    window->installEventFilter(new Ownership(window));
    if (window->isVisible()) takeOver(window); // already shown: now
}

bool OwnedByApplication(const QWidget* window) {
    return window && window->property(ownedProperty).toBool();
}

TaskbarWindow::TaskbarWindow() {
    instance = this;
    // No frame, no pointer input, and a shape that lies outside its one pixel:
    // the window manager lists it, but nothing of it is drawn or clicked.
    // Mapping it must not take the activation from the main window: it takes
    // no focus until a window of the program has been active.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
             Qt::WindowDoesNotAcceptFocus);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint centre = screen ? screen->geometry().center() : QPoint();
    setGeometry(QRect(centre, QSize(1, 1)));
    setMinimumSize(QSize(1, 1)); // nothing to resize or maximise
    setMaximumSize(QSize(1, 1));
    setMask(QRegion(1, 1, 1, 1));
    connect(this, &QWindow::windowStateChanged, this,
            [this](Qt::WindowState state) { stateChanged(state); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (focus == this)
            activateProgram();
        else {
            noteActivation(focus);
            if (focus && flags().testFlag(Qt::WindowDoesNotAcceptFocus))
                setFlags(flags() & ~Qt::WindowDoesNotAcceptFocus);
        }
    });
}

TaskbarWindow::~TaskbarWindow() {
    if (instance == this) instance = nullptr;
}

TaskbarWindow* TaskbarWindow::Instance() {
    return instance;
}

bool TaskbarWindow::event(QEvent* e) {
    if (e->type() == QEvent::Close) {
        // The program decides how it ends; the window itself stays until then.
        e->ignore();
        if (CloseRequested) CloseRequested();
        return true;
    }
    return QWindow::event(e);
}

void TaskbarWindow::stateChanged(Qt::WindowState state) {
    const bool minimised = state == Qt::WindowMinimized;
    if (minimised == minimised_) return;
    minimised_ = minimised;
    if (minimised)
        minimiseOwned();
    else
        restoreOwned();
}

// Every visible window of the program goes down with the taskbar window.
// They are minimised rather than hidden: a modal dialog that is hidden ends.
void TaskbarWindow::minimiseOwned() {
    for (QWidget* w : ownedVisibleWindows())
        if (!w->isMinimized()) w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void TaskbarWindow::restoreOwned() {
    for (QWidget* w : ownedVisibleWindows())
        if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    // Back in the order they lay, the last active on top.
    for (const QPointer<QWidget>& w : std::as_const(activated_))
        if (w && w->isVisible()) w->raise();
    activateProgram();
}

void TaskbarWindow::noteActivation(QWindow* focus) {
    if (!focus) return;
    activated_.removeAll(nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() != focus || !OwnedByApplication(w)) continue;
        activated_.removeAll(w);
        activated_.append(w);
    }
}

QWidget* TaskbarWindow::lastActive() const {
    for (auto w = activated_.crbegin(); w != activated_.crend(); ++w)
        if (*w && (*w)->isVisible()) return *w;
    return nullptr;
}

void TaskbarWindow::RestoreProgram() {
    if (!minimised_) return;
    showNormal();
    stateChanged(Qt::WindowNoState);
}

// The entry activated: whatever of the program was minimised on its own comes
// back, and the modal dialog, else the window last active, else the main
// window, takes the activation.
void TaskbarWindow::activateProgram() {
    if (minimised_) return;
    for (QWidget* w : ownedVisibleWindows())
        if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    QWidget* target = QApplication::activeModalWidget();
    if (!target) target = lastActive();
    if (!target && MainWindow) target = MainWindow();
    if (!target || !target->isVisible()) return;
    target->raise();
    target->activateWindow();
}
