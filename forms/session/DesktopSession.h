// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's part in the desktop session. It starts once, after the first
// paint of a form has reached the screen (TApplication::AfterFirstPaint), so
// that the window never waits on the session bus: whatever else of the
// program talks to the session joins here.

// Follows whether a screen reader runs, and gives the first media player bar
// of the program its remote (the media keys, and the desktop's media controls
// over MPRIS).
void StartDesktopSession();
