// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few requests to the X server that the toolkit makes no call for: the
// window states that keep a window off the taskbar and the pager, and a title
// that is truly empty (the toolkit puts the program's name in an empty one).
// Each is a no-op on any other window system.

class QWindow;
struct xcb_connection_t;

namespace X11Window {
// The toolkit's connection to the X server; null on any other window system.
xcb_connection_t* Connection();

// Gives the window the skip-taskbar and skip-pager states: written into the
// property before the window is mapped, asked of the window manager after.
void SkipTaskbarAndPager(QWindow* window);
// Asks the window manager (Motif hints) for a frame that can be moved and
// closed, resized, minimised and maximised only as asked, with a border and a
// title bar that holds no window-menu icon.
void AskForFrame(QWindow* window, bool resizable, bool minimisable, bool maximisable);
// Leaves the window's title empty, also for the window manager.
void ClearTitle(QWindow* window);
} // namespace X11Window
