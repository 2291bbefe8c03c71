// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which window system the program's windows use, and telling the media layer
// so that a video's picture shows on the same one, as a window of the program.
//
// The program places its windows and owns them through a taskbar window:
// both are X11's. So wherever an X server answers (Xwayland in a Wayland
// session), the toolkit runs on X11; only the user's explicit choice of the
// toolkit's platform (QT_QPA_PLATFORM) overrides that. Where no X server
// exists, the toolkit's own choice stands (Wayland).

class QWindow;

namespace DisplaySystem {
// The toolkit platform to ask for ("xcb"), or nullptr to let the toolkit and
// the user's setting decide.
const char* ChosenPlatform();
// Tells the media layer where pictures go: the toolkit's display system, the
// taskbar window that owns them, the desktop's scale and the application id.
void TellMediaLayer(QWindow* taskbar);
} // namespace DisplaySystem
