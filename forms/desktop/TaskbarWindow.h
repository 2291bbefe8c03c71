// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's taskbar window: a top-level window that takes up nothing
// on screen, titled with the application title and bearing the program icon.
// It is the program's one taskbar and task-switcher entry and owns every other
// window of the program (OwnByApplication): minimising it hides them all,
// restoring it brings back those that were visible, in the order they lay,
// with the one that was active active again; activating it activates the
// program's last active window (the modal dialog, when one is up), and its
// Close ends the program.

#include <QList>
#include <QPointer>
#include <QWindow>
#include <functional>

class QWidget;

class TaskbarWindow : public QWindow {
public:
    TaskbarWindow();
    ~TaskbarWindow() override;

    // The one taskbar window of the running application, if any.
    static TaskbarWindow* Instance();

    // The window that activating the entry activates when no other window of
    // the program was active yet (the main form's).
    std::function<QWidget*()> MainWindow;
    // What the entry's Close does (closes the main form).
    std::function<void()> CloseRequested;

    // Brings the program back when it is minimised.
    void RestoreProgram();

protected:
    bool event(QEvent* e) override;

private:
    void stateChanged(Qt::WindowState state);
    void minimiseOwned();
    void restoreOwned();
    void activateProgram();
    void noteActivation(QWindow* focus);
    QWidget* lastActive() const;

    bool minimised_ = false;
    // The program's windows by their last activation, the latest last: the
    // window manager raises a window it activates, so this is also the order
    // in which they lie.
    QList<QPointer<QWidget>> activated_;
};

// Makes a top-level widget (form, dialog, message box) owned by the
// application: transient for its taskbar window and kept off the taskbar and
// the pager. Call it before the widget is first shown; it holds for every
// later showing.
void OwnByApplication(QWidget* window);
// Whether OwnByApplication was called for this widget.
bool OwnedByApplication(const QWidget* window);
