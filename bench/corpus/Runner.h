// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controlling side of a corpus run: hands files to driver processes
// (`jobs` of them at once), and turns a driver that dies or stops answering
// into the result of the file it was playing, then goes on with a fresh one.

#include "Outcome.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace corpus {

struct RunSettings {
    QString driver; // the program that drives: `<driver> drive` reads paths on stdin
    int jobs = 2;
    int fileBoundMs = 40000; // a file not answered by then is a driver hang
    QString logPath;         // the drivers' standard error goes here (appended)
};

// Plays every file; results in the order of `files`. `progress` hears of each
// result as it comes.
std::vector<FileResult> runCorpus(const QStringList& files, const RunSettings& settings,
                                  const std::function<void(const FileResult&)>& progress = {});

} // namespace corpus
