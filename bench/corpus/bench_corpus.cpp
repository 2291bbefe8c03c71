// SPDX-License-Identifier: GPL-3.0-or-later
// The corpus benchmark: damaged media files of every offered format played
// through the media layer as the player's button bar plays them.
//
//   bench_corpus make <dir> [per-seed] [ms]   seeds and their mutants into <dir>
//   bench_corpus run <dir> [jobs]             plays every file, prints the tables
//   bench_corpus report <results.tsv>...      the tables again from earlier runs
//   bench_corpus drive                        (the driver: paths on stdin)

#include "Driver.h"
#include "Mutants.h"
#include "Report.h"
#include "Runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: bench_corpus make <dir> [per-seed=300] [ms=1000]\n"
               "       bench_corpus run <dir> [jobs=2]\n"
               "       bench_corpus report <results.tsv>...\n",
               stderr);
    return 2;
}

int make(const QString& dir, int perSeed, int ms) {
    const std::vector<corpus::Seed> seeds = corpus::makeSeeds(ms);
    const QStringList files = corpus::writeCorpus(dir, seeds, perSeed);
    std::printf("%zu seeds, %lld files in %s\n", seeds.size(), static_cast<long long>(files.size()),
                qPrintable(dir));
    return seeds.size() == 11 ? 0 : 1;
}

int run(const QString& dir, int jobs) {
    // Every seed's folder, in order; the files beside them are the run's own.
    QStringList files;
    const QDir top(dir);
    for (const QString& seed : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& file : QDir(top.filePath(seed)).entryList(QDir::Files, QDir::Name))
            files << top.filePath(seed + QLatin1Char('/') + file);
    corpus::RunSettings settings;
    settings.driver = QCoreApplication::applicationFilePath();
    settings.jobs = jobs;
    settings.logPath = QDir(dir).filePath(QStringLiteral("drivers.log"));
    QFile::remove(settings.logPath);
    qsizetype done = 0;
    const auto results = corpus::runCorpus(files, settings, [&](const corpus::FileResult& r) {
        if (++done % 100 == 0 || r.outcome >= corpus::Outcome::DriverCrash)
            std::fprintf(stderr, "%lld/%lld %s %s\n", static_cast<long long>(done),
                         static_cast<long long>(files.size()),
                         qPrintable(corpus::outcomeName(r.outcome)), qPrintable(r.path));
    });
    QFile tsv(QDir(dir).filePath(QStringLiteral("results.tsv")));
    if (tsv.open(QIODevice::WriteOnly)) tsv.write(corpus::resultsTsv(results).toUtf8());
    std::fputs(qPrintable(corpus::reportTable(results)), stdout);
    return 0;
}

int report(const QStringList& tsvFiles) {
    std::vector<corpus::FileResult> results;
    for (const QString& path : tsvFiles) {
        QFile tsv(path);
        if (!tsv.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        corpus::FileResult result;
        while (!tsv.atEnd())
            if (corpus::FileResult::fromLine(QString::fromUtf8(tsv.readLine()).chopped(1), result))
                results.push_back(result);
    }
    std::fputs(qPrintable(corpus::reportTable(results)), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("drive")) return corpus::driveFromStdin();
    if (args.size() < 2) return usage();
    if (args[0] == QLatin1String("make"))
        return make(args[1], args.value(2, QStringLiteral("300")).toInt(),
                    args.value(3, QStringLiteral("1000")).toInt());
    if (args[0] == QLatin1String("report")) return report(args.mid(1));
    if (args[0] == QLatin1String("run"))
        return run(args[1], args.value(2, QStringLiteral("2")).toInt());
    return usage();
}
