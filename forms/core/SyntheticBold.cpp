// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/SyntheticBold.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

namespace {
// The heaviest weight of each family asked for; 0 for a family not installed.
int heaviest(const QString& family) {
    // One font-database query per family: each answer is kept, including 0 for a family that is
    // not installed.
    static QHash<QString, int> known;
    const auto it = known.constFind(family);
    if (it != known.cend()) return *it;
    int weight = 0;
    for (const QString& style : QFontDatabase::styles(family))
        weight = std::max(weight, QFontDatabase::weight(family, style));
    known.insert(family, weight);
    return weight;
}
} // namespace

bool FaceHasBold(const QString& family) {
    const int weight = heaviest(family);
    // 0 means not installed and counts as having bold. Otherwise, a style of weight DemiBold or
    // heavier counts as bold.
    return weight == 0 || weight >= QFont::DemiBold;
}

int HeaviestWeight(const QString& family) {
    return heaviest(family);
}

void DrawText(QPainter& painter, const QRect& rect, int flags, const QString& text,
              bool emboldened) {
    painter.drawText(rect, flags, text);
    // The second pass, SyntheticBoldWidth to the right, thickens each stroke; the text's advance
    // is not changed here.
    if (emboldened) painter.drawText(rect.translated(SyntheticBoldWidth, 0), flags, text);
}
