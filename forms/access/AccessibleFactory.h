// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Assistive technology (screen readers) reaches the controls through the
// toolkit's accessibility interfaces. The factory makes each control's
// interface, chosen by the control's class, and hands it to the toolkit; every
// other widget, and a control with no interface of its own (the file list
// box), is left to the toolkit's own. The program's menus have an interface
// of their own as well.

// Registers the factory once per process; the rooms above the core call it as
// the application starts.
void InstallAccessibleFactory();
