// SPDX-License-Identifier: GPL-3.0-or-later
#include "Outcome.h"

#include <QStringList>

namespace corpus {

namespace {
// Indexed by the Outcome's value: the eight names follow the enum's eight values in order.
const char* const names[] = {"played",       "clean-error",   "failure",      "host-died",
                             "host-stalled", "still-playing", "driver-crash", "driver-hang"};
}

QString outcomeName(Outcome outcome) {
    return QString::fromLatin1(names[static_cast<int>(outcome)]);
}

// Seven tab-joined fields in a fixed order, which fromLine reads back by position.
QString FileResult::toLine() const {
    return QStringList{path,
                       outcomeName(outcome),
                       text,
                       QString::number(openMs),
                       QString::number(freezeMs),
                       QString::number(closeMs),
                       QString::number(totalMs)}
        .join(QLatin1Char('\t'));
}

// On a false return, result may already hold the path. Numbers that do not parse become 0.
bool FileResult::fromLine(const QString& line, FileResult& result) {
    const QStringList parts = line.split(QLatin1Char('\t'));
    // A path or text holding a tab gives a different count and is rejected.
    if (parts.size() != 7) return false;
    result.path = parts[0];
    int index = 0;
    for (const char* name : names) {
        if (parts[1] == QLatin1String(name)) break;
        ++index;
    }
    // The loop passed every name without a match.
    if (index == static_cast<int>(std::size(names))) return false;
    result.outcome = static_cast<Outcome>(index);
    result.text = parts[2];
    result.openMs = parts[3].toLongLong();
    result.freezeMs = parts[4].toLongLong();
    result.closeMs = parts[5].toLongLong();
    result.totalMs = parts[6].toLongLong();
    return true;
}

} // namespace corpus
