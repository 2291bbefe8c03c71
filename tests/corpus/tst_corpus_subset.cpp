// SPDX-License-Identifier: GPL-3.0-or-later
// The hardest classes of the corpus benchmark (bench/corpus): mutants of
// every seed whose damage most often ends, stalls or kills a media host.
// Whatever happens inside the host, the driving process must neither crash
// nor hang, and every request must answer within its bound.
//
// A stalled open is answered within about 1 s when the host sits idle and
// about 2 s when it spins; the limits give that twice over, for a loaded
// machine, and stay far below the open's 10 s bound, which no file here may
// reach.

#include "bench/corpus/Driver.h"
#include "bench/corpus/Mutants.h"
#include "bench/corpus/Report.h"
#include "bench/corpus/Runner.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

using namespace corpus;

namespace {

constexpr qint64 openLimitMs = 4000;
// A close ends the host without waiting for it.
constexpr qint64 closeLimitMs = 1000;
constexpr qint64 freezeLimitMs = openLimitMs;

// Which mutants run: the two kinds of damage that stalled or killed hosts
// most often over the whole corpus (files of a few bytes, files cut within
// their first 512 bytes), from the first 100 mutants of each seed: 99 files.
const QStringList hardestKinds{QStringLiteral("magic"), QStringLiteral("cut-head")};
constexpr int perSeed = 100;
constexpr int seedMs = 1000;

} // namespace

class CorpusSubset : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::vector<FileResult> results_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const std::vector<Seed> seeds = makeSeeds(seedMs);
        QCOMPARE(seeds.size(), size_t(11));
        const QStringList files = writeCorpus(dir_.path(), seeds, perSeed, hardestKinds);
        QVERIFY2(files.size() >= 90, qPrintable(QString::number(files.size())));
        RunSettings settings;
        settings.driver = QCoreApplication::applicationFilePath();
        settings.logPath = dir_.filePath(QStringLiteral("drivers.log"));
        results_ = runCorpus(files, settings);
        QCOMPARE(results_.size(), size_t(files.size()));
        qInfo("%s", qPrintable(reportTable(results_)));
    }

    void everyFileAnsweredInTime() {
        QStringList faults;
        for (const FileResult& r : results_) {
            if (r.outcome == Outcome::DriverCrash || r.outcome == Outcome::DriverHang ||
                r.openMs > openLimitMs || r.closeMs > closeLimitMs || r.freezeMs > freezeLimitMs)
                faults << r.toLine();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "drive") == 0) return driveFromStdin();
    CorpusSubset test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_corpus_subset.moc"
