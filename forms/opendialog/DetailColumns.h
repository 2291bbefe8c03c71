// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The widths of the file-open dialog's detail columns at its first showing.
// Qt sizes them for English samples ("128.88 GB", "10/29/81 02:02PM"), which
// cut sizes in KiB and dates in most locales' formats ("160…KiB",
// "13 Dec…:32:36"). Here Size and Date Modified are as wide as their widest
// value in the system's locale (the one the file system model writes them
// in), Type as its widest usual value, each at least as wide as its heading;
// Name takes what is left of the view.

class QTreeView;

// The width a column needs for its values: 1 Size, 2 Type, 3 Date Modified.
int DetailColumnWidth(const QTreeView& view, int column);

// Sizes the columns to fit the view's present width.
void FitDetailColumns(QTreeView& view);
