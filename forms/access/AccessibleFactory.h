// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Assistive technology (screen readers) reaches the controls through the
// toolkit's accessibility interfaces. Each control makes its own interface
// (TControl::CreateAccessible); the factory hands it to the toolkit, and
// leaves every other widget, and controls that make none, to the toolkit's own.

// Registers the factory once per process; the application object calls it.
void InstallAccessibleFactory();
