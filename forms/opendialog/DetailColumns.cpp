// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/DetailColumns.h"

#include "forms/opendialog/FileTypeNames.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QStringList>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <cmath>

namespace {
enum Column { Name = 0, Size = 1, Type = 2, Date = 3 };

// Sizes as the file system model writes them: the largest value of each unit
// (one byte short of the next unit, which rounds up to "1,024.00"), and one
// with other digits, for fonts whose digits differ in width.
QStringList sizeSamples(const QLocale& locale) {
    QStringList samples{locale.formattedDataSize(1023)};
    for (int power = 1; power <= 4; ++power) {
        const double unit = std::pow(1024.0, power);
        samples << locale.formattedDataSize(qint64(1024 * unit) - 1)
                << locale.formattedDataSize(qint64(1023.88 * unit));
    }
    return samples;
}

// Dates as the file system model writes them, in every month, two-digit days
// and hours, morning and evening.
QStringList dateSamples(const QLocale& locale) {
    QStringList samples;
    for (int month = 1; month <= 12; ++month)
        for (int hour : {10, 22})
            samples << locale.toString(QDateTime(QDate(2000, month, 28), QTime(hour, 58, 58)),
                                       QLocale::ShortFormat);
    return samples;
}

// Types: a folder, and a file's extension of up to four letters.
QStringList typeSamples() {
    return {FolderTypeName(), QStringLiteral("WWWW")};
}

// The narrowest column that shows every sample: the text, and the margins
// the view's items keep on each side.
int widest(const QTreeView& view, const QStringList& samples) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    int width = 0;
    for (const QString& s : samples)
        width = std::max(width, view.fontMetrics().horizontalAdvance(s));
    return width + 2 * margin + 2;
}
} // namespace

int DetailColumnWidth(const QTreeView& view, int column) {
    // The file system model writes sizes and dates in the system's locale,
    // whatever the default locale of the process.
    const QLocale locale = QLocale::system();
    int values = 0;
    if (column == Size) values = widest(view, sizeSamples(locale));
    if (column == Type) values = widest(view, typeSamples());
    if (column == Date) values = widest(view, dateSamples(locale));
    return std::max(values, view.header()->sectionSizeHint(column));
}

void FitDetailColumns(QTreeView& view) {
    QHeaderView* header = view.header();
    if (header->count() <= Date) return;
    int others = 0;
    for (int column : {Size, Type, Date}) {
        const int width = DetailColumnWidth(view, column);
        header->resizeSection(column, width);
        others += width;
    }
    // Name keeps room for a dozen average characters at least; below that the
    // view scrolls sideways rather than cutting the other columns.
    const int least = 12 * view.fontMetrics().averageCharWidth();
    header->resizeSection(Name, std::max(least, view.viewport()->width() - others));
}
