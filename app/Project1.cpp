// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry point: the application title, the two windows in their
// order, and the event loop.

#include "forms/core/TApplication.h"
#include "forms/opendialog/ToolkitSettings.h"
#include "info/Unit3.h"
#include "player/Unit1.h"

int main() {
    // Before the toolkit starts any thread: the open dialog writes no settings.
    KeepToolkitSettingsInMemory();
    return TApplication::Main([] {
        Application->Initialize();
        Application->Title = "Лунограй 2007";
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox1);
        Application->Run();
    });
}
