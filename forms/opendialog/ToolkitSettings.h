// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt keeps some state of its own through QSettings: its file dialog saves its
// folder history, places, view, column widths and last folder to
// QtProject.conf in the user's configuration folder when it goes, and reads
// them back when the next one is made. This program reads and writes no
// settings, so QSettings of the whole process uses a format that reads
// nothing and stores nothing, at a place under which no folder or lock file
// can be made (a device, not a folder).
//
// These are defaults of the whole process, read by every QSettings without a
// lock: a program that shows the file-open dialog calls this once at its
// start, before the toolkit starts and before any other thread exists, and
// nothing changes them afterwards.
void KeepToolkitSettingsInMemory();
