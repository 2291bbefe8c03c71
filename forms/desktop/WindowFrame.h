// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program's windows go: the monitor they lie on, the monitor of the
// active window, and the frame the window system draws around a window.

#include <QMargins>
#include <QRect>
#include <functional>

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

// Places a window by its frame: at once, with the frame FrameMargins gives;
// and when that was a guess, once more as soon as the window system has
// framed the window (the window's first move, resize, paint or activation
// with a frame of its own), if the real frame differs. A placement replaces
// one still pending; hiding the window ends it.
void PlaceByFrame(QWidget* window, std::function<void(const QMargins& frame)> place);

// The top-left corner of a window of `outer` size (frame included) centred
// horizontally in `area`, with 1/`share` of the free height above it (2:
// centred); never above or left of `area`. Each quotient rounds toward zero.
QPoint CentredIn(const QRect& area, const QSize& outer, int share = 2);
