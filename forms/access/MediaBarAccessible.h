// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media button bar as assistive technology sees it: a tool bar holding
// one push button per shown button, each enabled or not as the bar shows it
// (coloured or greyed), focused where the bar's focus mark stands, with a
// Press action that does what a click on it does.

#include "forms/access/AccessibleParts.h"
#include "forms/access/ControlAccessible.h"

class TMediaPlayer;

class MediaBarAccessible : public WithAccessibleParts<ControlAccessible> {
public:
    explicit MediaBarAccessible(TMediaPlayer* bar);

    int childCount() const override; // one button for each shown
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TMediaPlayer* bar_;
};
