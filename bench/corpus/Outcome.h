// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What became of one file of the corpus, as one line of text between the
// driver process and the runner.

#include <QString>

namespace corpus {

enum class Outcome {
    Played,       // the play's notice said it reached the end
    CleanError,   // the open failed with the layer's reason
    Failure,      // the device opened, then its play failed with a notice
    HostDied,     // the host ended (at open or during play)
    HostStalled,  // the host stopped answering (at open or during play)
    StillPlaying, // no notice yet when the driver stopped waiting
    DriverCrash,  // the driving process itself ended abnormally
    DriverHang,   // the driving process gave no answer within the file's bound
};

struct FileResult {
    QString path;
    Outcome outcome = Outcome::DriverHang;
    QString text;        // the error's text, if any
    qint64 openMs = 0;   // the open request
    qint64 freezeMs = 0; // the longest stretch the driver's event loop stood still
    qint64 closeMs = 0;  // the close request
    qint64 totalMs = 0;  // from the open to the end of the close

    QString toLine() const;
    static bool fromLine(const QString& line, FileResult& result);
};

QString outcomeName(Outcome outcome);

} // namespace corpus
