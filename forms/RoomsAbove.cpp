// SPDX-License-Identifier: GPL-3.0-or-later
// The rooms above the core, joined to the application as it starts.

#include "forms/core/RoomsAbove.h"

#include "forms/access/AccessibleFactory.h"

void JoinRoomsAbove() {
    InstallAccessibleFactory();
}
