#pragma once
// Where the program's windows go: the monitor they lie on, the monitor of the
// active window, and the frame the window system draws around a window.

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

// The monitor a window lies on: the one holding its centre, else the one it
// overlaps most; nullptr when it lies on none.
const QScreen* ScreenOf(const QRect& frame);

// The monitor of the active window (the window whose command shows another
// one), or the primary monitor when no window of the program is active.
const QScreen* ActiveScreen();

// The frame and title bar the window system draws around a window. Before a
// window is first shown they are not known yet (and creating the native window
// early to ask would make some window systems place its client area, not its
// frame, at the place given); then the frame of another shown window of the
// program stands in for them. `known` tells whether they are the window's own.
QMargins FrameMargins(QWidget* window, bool* known = nullptr);
