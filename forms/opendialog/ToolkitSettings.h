// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt keeps some state of its own through QSettings: its file dialog saves its
// folder history, places, view, column widths and last folder to
// QtProject.conf in the user's configuration folder when it goes, and reads
// them back when the next one is made. This program reads and writes no
// settings, so from the first call on, QSettings of the whole process uses a
// format that reads nothing and stores nothing, at a place under which no
// folder or lock file can be made (a device, not a folder).
void KeepToolkitSettingsInMemory();
