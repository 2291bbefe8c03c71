// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The corpus run's tables: per seed (the folder a file lies in), what became
// of its files, the longest event-loop freeze and the slow closes; then the
// clean errors by text.

#include "Outcome.h"

#include <QString>
#include <vector>

namespace corpus {

// A close slower than this counts as slow.
constexpr qint64 slowCloseMs = 1000;

QString reportTable(const std::vector<FileResult>& results);

// Every result as a tab-separated line, with a header line.
QString resultsTsv(const std::vector<FileResult>& results);

} // namespace corpus
