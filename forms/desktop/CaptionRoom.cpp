// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/desktop/CaptionRoom.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

int CaptionRoom(const QString& title, const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int barHeight = metrics.height() + 8;
    constexpr int buttons = 4;
    // The label keeps a text height of space on each side.
    return metrics.horizontalAdvance(title) + 2 * metrics.height() + buttons * barHeight;
}

void FitCaption(QMessageBox& box) {
    // A message box sizes itself to its layout whenever it is shown: a
    // spacer as wide as the title needs, across the layout's columns, keeps it
    // from being narrower.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    const QMargins margins = grid->contentsMargins();
    const int width = CaptionRoom(box.windowTitle(), QApplication::font("QMdiSubWindowTitleBar")) -
                      margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
