// SPDX-License-Identifier: GPL-3.0-or-later
#include "Report.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <algorithm>

namespace corpus {

namespace {

// Tallies for one seed's folder, or for all files. count has one slot per Outcome value.
struct Row {
    int files = 0;
    int count[8] = {};
    std::vector<qint64> freezes;
    int slowCloses = 0;
    qint64 longestClose = 0;
    qint64 longestCleanOpen = 0;

    void add(const FileResult& r) {
        ++files;
        ++count[static_cast<int>(r.outcome)];
        freezes.push_back(r.freezeMs);
        // Strictly greater, so a close of exactly 1000 ms is not slow.
        if (r.closeMs > slowCloseMs) ++slowCloses;
        longestClose = std::max(longestClose, r.closeMs);
        if (r.outcome == Outcome::CleanError)
            longestCleanOpen = std::max(longestCleanOpen, r.openMs);
    }
    // Nearest rank, ceil(n·p/100) counted from 1. For n=200 and p=99 that is rank 198. For n=50,
    // both p=99 and p=100 give rank 50, the maximum. Sorts in place, which is why it is not const.
    qint64 freezePercentile(int percent) {
        if (freezes.empty()) return 0;
        std::sort(freezes.begin(), freezes.end());
        const size_t at = (freezes.size() * percent + 99) / 100;
        return freezes[std::clamp<size_t>(at, 1, freezes.size()) - 1];
    }
    int freezesOver(qint64 ms) const {
        return static_cast<int>(
            std::count_if(freezes.begin(), freezes.end(), [ms](qint64 f) { return f > ms; }));
    }
};

// One markdown row: name, file count, the eight outcome counts, then six statistics, in the
// header's order.
QString line(const QString& name, Row& row) {
    QStringList cells{name, QString::number(row.files)};
    for (int c : row.count)
        cells << QString::number(c);
    cells << QStringLiteral("%1 ms").arg(row.freezePercentile(100))
          << QStringLiteral("%1 ms").arg(row.freezePercentile(99))
          << QString::number(row.freezesOver(1000))
          << QStringLiteral("%1 ms").arg(row.longestCleanOpen)
          << QStringLiteral("%1 ms").arg(row.longestClose) << QString::number(row.slowCloses);
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
}

// Name of the folder that holds the file: dir/mp3/007-flip.mp3 gives "mp3".
QString seedOf(const FileResult& r) {
    return QFileInfo(QFileInfo(r.path).path()).fileName();
}

} // namespace

QString reportTable(const std::vector<FileResult>& results) {
    // QMap keeps the seed rows sorted by name; the total row is added last.
    QMap<QString, Row> rows;
    Row all;
    QMap<QString, int> cleanTexts;
    for (const FileResult& r : results) {
        rows[seedOf(r)].add(r);
        all.add(r);
        if (r.outcome == Outcome::CleanError) ++cleanTexts[r.text];
    }
    const QStringList head{
        QStringLiteral("seed"),      QStringLiteral("files"),          QStringLiteral("played"),
        QStringLiteral("clean err"), QStringLiteral("fail ntc"),       QStringLiteral("host died"),
        QStringLiteral("stalled"),   QStringLiteral("still play"),     QStringLiteral("drv crash"),
        QStringLiteral("drv hang"),  QStringLiteral("frz max"),        QStringLiteral("frz p99"),
        QStringLiteral("frz>1s"),    QStringLiteral("open clean max"), QStringLiteral("close max"),
        QStringLiteral("slow close")};
    // Under the header, the first column is left-aligned ("---") and the rest are right-aligned
    // ("---:").
    QString out = QStringLiteral("| ") + head.join(QStringLiteral(" | ")) + QStringLiteral(" |\n|");
    for (qsizetype i = 0; i < head.size(); ++i)
        out += i == 0 ? QStringLiteral("---|") : QStringLiteral("---:|");
    out += QLatin1Char('\n');
    for (auto it = rows.begin(); it != rows.end(); ++it)
        out += line(it.key(), it.value());
    out += line(QStringLiteral("**all**"), all);
    out += QStringLiteral("\nClean errors by text:\n");
    for (auto it = cleanTexts.cbegin(); it != cleanTexts.cend(); ++it)
        out += QStringLiteral("%1  %2\n").arg(it.value(), 5).arg(it.key());
    return out;
}

QString resultsTsv(const std::vector<FileResult>& results) {
    // The header names the seven fields in toLine's order.
    QString out = QStringLiteral("path\toutcome\ttext\topen_ms\tfreeze_ms\tclose_ms\ttotal_ms\n");
    for (const FileResult& r : results)
        out += r.toLine() + QLatin1Char('\n');
    return out;
}

} // namespace corpus
