// SPDX-License-Identifier: GPL-3.0-or-later
#include "Driver.h"

#include "tests/media/MediaFixtures.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

namespace corpus {

namespace {

using namespace media_test;

// Measures how long the event loop stands still: a fine timer's ticks should
// come every few milliseconds; the longest gap between two is the freeze a
// window on this loop would show.
class FreezeMeter {
public:
    FreezeMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
        reset();
    }
    void reset() {
        longest_ = 0;
        clock_.start();
    }
    // Counts the stretch since the last tick too, so a freeze at the very
    // end is not missed.
    qint64 longest() {
        tick();
        return std::max<qint64>(0, longest_ - intervalMs);
    }

private:
    static constexpr int intervalMs = 5;
    void tick() { longest_ = std::max(longest_, clock_.restart()); }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

Outcome fromError(MCIERROR error) {
    switch (error) {
    case MCIERR_HOST_DIED:
        return Outcome::HostDied;
    case MCIERR_TIMEOUT:
        return Outcome::HostStalled;
    case MCIERR_PLAYBACK_FAILED:
        return Outcome::Failure;
    default:
        return Outcome::CleanError;
    }
}

FileResult playFile(const QString& path, FreezeMeter& meter) {
    FileResult result;
    result.path = path;
    meter.reset();
    QElapsedTimer total;
    total.start();

    MCIDEVICEID device = 0;
    const MCIERROR openError = openFile(path, device);
    result.openMs = total.elapsed();
    if (openError != MCIERR_NONE) {
        result.outcome = fromError(openError);
        result.text = errorText(openError);
        spin(10);
        result.freezeMs = meter.longest();
        result.totalMs = total.elapsed();
        return result;
    }
    // What the bar asks after an open, and before a play.
    for (MciCapability item : {MCI_GETDEVCAPS_CAN_PLAY, MCI_GETDEVCAPS_CAN_RECORD,
                               MCI_GETDEVCAPS_CAN_EJECT, MCI_GETDEVCAPS_HAS_VIDEO})
        capability(device, item);
    status(device, MCI_STATUS_MODE);
    const std::uint32_t position = status(device, MCI_STATUS_POSITION);
    const std::uint32_t length = status(device, MCI_STATUS_LENGTH);
    if (position == length) {
        MciSeekParms seek;
        mciSendCommandA(device, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, seek);
    }
    NoticeRecorder notices;
    const MCIERROR playError = playNotifying(device, notices);
    if (playError != MCIERR_NONE) {
        result.outcome = fromError(playError);
        result.text = errorText(playError);
    } else if (!notices.waitFor(1, noticeWaitMs)) {
        result.outcome = Outcome::StillPlaying;
    } else if (notices.notices[0].kind == MCI_NOTIFY_SUCCESSFUL) {
        result.outcome = Outcome::Played;
    } else {
        // A failed device answers every request with the reason it failed.
        MCIERROR reason = MCIERR_NONE;
        status(device, MCI_STATUS_MODE, &reason);
        result.outcome = reason == MCIERR_NONE ? Outcome::Failure : fromError(reason);
        result.text = errorText(reason);
    }
    QElapsedTimer close;
    close.start();
    mciSendCommandA(device, MCI_CLOSE, MCI_WAIT);
    result.closeMs = close.elapsed();
    spin(10);
    result.freezeMs = meter.longest();
    result.totalMs = total.elapsed();
    return result;
}

} // namespace

int driveFromStdin() {
    FreezeMeter meter;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        const FileResult result = playFile(QString::fromStdString(line), meter);
        std::fputs((result.toLine() + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace corpus
