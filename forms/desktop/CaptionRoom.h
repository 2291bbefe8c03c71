// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Room for a window's title in the window manager's title bar. The title bar
// is drawn by the window manager in a font of its own, mostly bold, beside its
// buttons; a window sized only for its contents may get its title cut short
// there ("Лун…07").

#include <QString>

class QFont;
class QMessageBox;

// The width a window needs for its whole title to show: the title measured
// in a bold estimate of the title font (the given font, made bold), plus room
// for the most buttons a title bar carries beside it (icon, minimise,
// maximise, close), each as wide as the bar is high.
int CaptionRoom(const QString& title, const QFont& font);

// Makes a message box at least as wide as its title needs. Call it before the
// box is shown; the box keeps its own size when that is wider.
void FitCaption(QMessageBox& box);
