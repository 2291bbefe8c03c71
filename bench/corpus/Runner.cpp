// SPDX-License-Identifier: GPL-3.0-or-later
#include "Runner.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace corpus {

namespace {

// Holds references to runCorpus's arguments, so it only lives inside that call. next_ is the next
// file to hand out and done_ counts the recorded results.
class Run {
public:
    Run(const QStringList& files, const RunSettings& settings,
        const std::function<void(const FileResult&)>& progress)
        : files_(files), settings_(settings), progress_(progress), results_(files.size()) {}

    // The loop is entered only while files remain, since record quits it on the last result.
    std::vector<FileResult> exec() {
        // At least one job, even if the setting is zero or negative.
        jobs_.resize(std::max(1, settings_.jobs));
        for (Job& job : jobs_)
            start(job);
        QTimer watchdog;
        QObject::connect(&watchdog, &QTimer::timeout, [this] { watch(); });
        watchdog.start(100);
        if (done_ < files_.size()) loop_.exec();
        for (Job& job : jobs_)
            stop(job);
        return results_;
    }

private:
    // current is the file the driver was last given, or -1 when it is idle. since times that file.
    struct Job {
        std::unique_ptr<QProcess> process;
        qsizetype current = -1;
        QElapsedTimer since;
    };

    // Replaces the job's driver with a fresh one and hands it a file. Once every file is handed
    // out, the job is left without a process.
    void start(Job& job) {
        stop(job);
        if (next_ >= files_.size()) return;
        job.process = std::make_unique<QProcess>();
        QProcess* process = job.process.get();
        if (!settings_.logPath.isEmpty())
            process->setStandardErrorFile(settings_.logPath, QIODevice::Append);
        else
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Capturing the job by reference holds because jobs_ is sized once in exec and never
        // resized.
        QObject::connect(process, &QProcess::readyReadStandardOutput, [this, &job] { read(job); });
        QObject::connect(
            process, &QProcess::finished, [this, &job](int code, QProcess::ExitStatus st) {
                ended(job, st == QProcess::CrashExit ? QStringLiteral("signal")
                                                     : QStringLiteral("exit code %1").arg(code));
            });
        process->start(settings_.driver, {QStringLiteral("drive")});
        feed(job);
    }

    // Disconnects first, so killing the driver cannot run ended and start another one.
    void stop(Job& job) {
        if (!job.process) return;
        job.process->disconnect();
        if (job.process->state() != QProcess::NotRunning) {
            job.process->kill();
            job.process->waitForFinished(5000);
        }
        // It may be the process whose signal runs now: delete it later.
        job.process.release()->deleteLater();
        job.current = -1;
    }

    // With no files left, closes the driver's input. The driver reaches end of input and exits,
    // and ended then finds nothing to start.
    void feed(Job& job) {
        if (next_ >= files_.size()) {
            job.current = -1;
            job.process->closeWriteChannel();
            return;
        }
        job.current = next_++;
        job.since.start();
        job.process->write((files_[job.current] + QLatin1Char('\n')).toUtf8());
    }

    void record(qsizetype index, const FileResult& result) {
        results_[index] = result;
        if (progress_) progress_(result);
        if (++done_ == files_.size()) loop_.quit();
    }

    // Skips lines that do not parse or do not name the current file, such as late output from an
    // earlier file.
    void read(Job& job) {
        while (job.process && job.process->canReadLine()) {
            // Drops the trailing newline.
            const QString line = QString::fromUtf8(job.process->readLine()).chopped(1);
            FileResult result;
            if (job.current < 0 || !FileResult::fromLine(line, result) ||
                result.path != files_[job.current])
                continue;
            record(job.current, result);
            feed(job);
        }
    }

    void fail(Job& job, Outcome outcome, const QString& text) {
        FileResult result;
        result.path = files_[job.current];
        result.outcome = outcome;
        result.text = text;
        result.totalMs = job.since.elapsed();
        const qsizetype index = job.current;
        // Marks the job idle before recording, so the same file cannot fail twice.
        job.current = -1;
        record(index, result);
    }

    void ended(Job& job, const QString& how) {
        // Reads first, so a result written just before the exit still counts. Only a file still
        // unanswered becomes a crash, with the signal or exit code as text.
        read(job);
        if (job.current >= 0) fail(job, Outcome::DriverCrash, how);
        start(job);
    }

    void watch() {
        for (Job& job : jobs_) {
            if (job.current >= 0 && job.since.elapsed() > settings_.fileBoundMs) {
                // Disconnects before start kills the driver, so its finished signal does not
                // record the file again.
                job.process->disconnect();
                fail(job, Outcome::DriverHang, QString());
                start(job);
            }
        }
    }

    const QStringList& files_;
    const RunSettings& settings_;
    const std::function<void(const FileResult&)>& progress_;
    std::vector<FileResult> results_;
    std::vector<Job> jobs_;
    qsizetype next_ = 0, done_ = 0;
    QEventLoop loop_;
};

} // namespace

std::vector<FileResult> runCorpus(const QStringList& files, const RunSettings& settings,
                                  const std::function<void(const FileResult&)>& progress) {
    // An empty list returns at once, with no drivers started.
    if (files.isEmpty()) return {};
    return Run(files, settings, progress).exec();
}

} // namespace corpus
