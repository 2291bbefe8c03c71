// SPDX-License-Identifier: GPL-3.0-or-later
// The rooms above the core, joined to the application as it starts.

#include "forms/core/RoomsAbove.h"

#include "forms/access/AccessibleFactory.h"
#include "forms/core/TApplication.h"
#include "forms/session/DesktopSession.h"

void JoinRoomsAbove(TApplication& application) {
    InstallAccessibleFactory();
    // The start never waits on the session bus.
    application.AfterFirstPaint(StartDesktopSession);
}
