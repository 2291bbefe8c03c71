// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cstdio>
#include <signal.h>

namespace media_test {

// Runs gst-launch-1.0 quietly with the pipeline's words followed by a filesink on `path`, waiting
// up to 60 s. Success needs a normal exit with code 0 and a non-empty file, so a pipeline that
// exits cleanly but writes nothing still fails.
bool makeWithGstreamer(const QString& pipeline, const QString& path) {
    QProcess gst;
    QStringList args{QStringLiteral("-q")};
    args += QProcess::splitCommand(pipeline);
    // The link mark goes in as its own argument, just as the tokens from splitCommand do.
    args += {QStringLiteral("!"), QStringLiteral("filesink"), QStringLiteral("location=") + path};
    gst.start(QStringLiteral("gst-launch-1.0"), args);
    if (!gst.waitForFinished(60000) || gst.exitStatus() != QProcess::NormalExit ||
        gst.exitCode() != 0) {
        qWarning("gst-launch-1.0 failed for %s: %s", qPrintable(path),
                 gst.readAllStandardError().constData());
        return false;
    }
    return QFileInfo(path).size() > 0;
}

// The avi branch of makeMedia makes 4000 / 40 = 100 pictures at 25 per second, each a JPEG. The
// loop finds every start-of-frame marker with this exact prefix and, from the eleventh on, changes
// one byte in place.
bool makeVideoThatBreaks(const QString& path) {
    if (!makeMedia(path, 4000)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = file.readAll();
    // Start of frame: marker, length, precision, height, width, three
    // components of identifier, sampling factors and table each.
    const QByteArray startOfFrame("\xFF\xC0\x00\x11\x08", 5);
    int frames = 0;
    for (qsizetype at = bytes.indexOf(startOfFrame); at >= 0;
         at = bytes.indexOf(startOfFrame, at + 1)) {
        // Offset 13 is the second component's identifier and offset 14 its sampling factors. If
        // the identifier is not 2, counting stops, the count falls short of 100 and the helper
        // fails rather than damage the wrong byte.
        if (bytes[at + 13] != '\x02') break; // not the second component
        if (++frames > 10) bytes[at + 14] = '\x12';
    }
    if (frames != 100) {
        qWarning("makeVideoThatBreaks: %d pictures where 100 were made", frames);
        return false;
    }
    // Only single bytes change, so the size stays the same and writing from the start replaces the
    // whole file.
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// The note lasts ms * 960 / 1000 ticks. For example, 1000 ms gives 960 ticks, which is two
// quarters of 500 ms each.
QByteArray midiFile(int ms) {
    // Format 0, one track, 480 ticks per quarter note at the default tempo
    // of 500 ms per quarter: one tick is 1/960 s. One note, then silence.
    const int ticks = ms * 960 / 1000;
    QByteArray track;
    // Writes a MIDI variable-length number: 7 bits per byte, most significant group first, with
    // 0x80 set on every byte but the last. For example, 960 = 7 * 128 + 64 becomes 0x87 0x40.
    auto varLen = [&track](quint32 value) {
        QByteArray bytes;
        bytes.prepend(char(value & 0x7f));
        while (value >>= 7)
            bytes.prepend(char((value & 0x7f) | 0x80));
        track += bytes;
    };
    varLen(0);
    track += QByteArray("\xC0\x00", 2); // piano
    varLen(0);
    track += QByteArray("\x90\x3C\x64", 3); // note on, middle C
    varLen(static_cast<quint32>(ticks));
    track += QByteArray("\x80\x3C\x40", 3); // note off
    varLen(0);
    track += QByteArray("\xFF\x2F\x00", 3); // end of track
    QByteArray file("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
    file += "MTrk";
    // The track chunk's length is stored big-endian, as the rest of the MIDI header is.
    const quint32 size = qToBigEndian(static_cast<quint32>(track.size()));
    file += QByteArray(reinterpret_cast<const char*>(&size), 4);
    file += track;
    return file;
}

QByteArray mpegLayerOneFile(int ms) {
    // At 48 kHz a frame of 384 samples at 128 kbit/s is 12 * 128000 / 48000 =
    // 32 slots of 4 bytes, never padded. Every frame is the same: subband 1
    // alone gets 4-bit samples, all of one value, which the decoder's
    // synthesis filter bank turns into a steady tone; the rest of the frame
    // is zero bits of ancillary data.
    constexpr int rate = 48000, samplesPerFrame = 384, frameBytes = 128;
    QByteArray frame(frameBytes, '\0');
    int bit = 0;
    // Writes `bits` bits of `value`, most significant first, from the running bit offset. It only
    // sets bits, so it relies on the frame starting zeroed.
    const auto put = [&](quint32 value, int bits) {
        for (int i = bits - 1; i >= 0; --i, ++bit)
            if ((value >> i) & 1) frame[bit / 8] = char(frame[bit / 8] | (0x80 >> (bit % 8)));
    };
    put(0xFFF, 12); // frame sync
    put(1, 1);      // MPEG-1
    put(3, 2);      // Layer I
    put(1, 1);      // no CRC
    put(4, 4);      // 128 kbit/s
    put(1, 2);      // 48 kHz
    put(0, 2);      // no padding, private bit clear
    put(3, 2);      // single channel
    put(0, 2);      // mode extension (unused)
    put(0b0100, 4); // not copyrighted, original, no emphasis
    constexpr int toneBand = 1;
    // In single-channel mode each of the 32 subbands has a 4-bit allocation. Only allocated bands
    // then carry a scale factor and samples, so one 6-bit factor and 12 samples of 4 bits follow.
    // That uses 32 + 128 + 6 + 48 = 214 of the 1024 bits.
    for (int band = 0; band < 32; ++band)
        put(band == toneBand ? 3 : 0, 4); // allocation 3: samples of 4 bits
    put(10, 6);                           // scale factor index: 2^(1 - 10/3), about 0.2
    for (int sample = 0; sample < 12; ++sample)
        put(0b1100, 4); // dequantised to 2/3 of the scale factor
    // 48000 / 384 is exactly 125 frames per second, and the count rounds up. For example, 1000 ms
    // gives 125 frames, while 10 ms gives (1250 + 999) / 1000 = 2. A zero or negative length still
    // yields one frame.
    const int frames = (ms * (rate / samplesPerFrame) + 999) / 1000;
    return frame.repeated(std::max(1, frames));
}

// Dispatches on the lower-cased suffix: mid, midi and mp1 are written directly, the others come
// from GStreamer, and any other suffix gives false.
bool makeMedia(const QString& path, int ms) {
    const QString ext = QFileInfo(path).suffix().toLower();
    const auto write = [&path](const QByteArray& data) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    };
    if (ext == QLatin1String("mid") || ext == QLatin1String("midi")) return write(midiFile(ms));
    if (ext == QLatin1String("mp1")) return write(mpegLayerOneFile(ms));
    // 10 ms buffers of a 440 Hz tone at 44.1 kHz.
    const QString tone =
        QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=441 ! audioconvert ! ")
            .arg(ms / 10);
    // The tone's buffer count is ms / 10, rounded down. For example, 1005 ms yields 100 buffers,
    // or 1000 ms of sound.
    if (ext == QLatin1String("wav")) return makeWithGstreamer(tone + "wavenc", path);
    if (ext == QLatin1String("mp3"))
        return makeWithGstreamer(tone + "lamemp3enc target=bitrate bitrate=320 cbr=true ! xingmux",
                                 path);
    if (ext == QLatin1String("wma"))
        return makeWithGstreamer(
            tone + "audio/x-raw,channels=2 ! avenc_wmav2 bitrate=128000 ! asfmux", path);
    if (ext == QLatin1String("mp2")) return makeWithGstreamer(tone + "twolamemp2enc", path);
    if (ext == QLatin1String("ra")) return makeWithGstreamer(tone + "avenc_ac3 ! avmux_rm", path);
    // Pictures number ms / 40 at 25 per second. The muxer is named so that the tone branch can
    // link into it, and the trailing "mux." makes the muxer the source that the appended filesink
    // links from.
    if (ext == QLatin1String("avi"))
        return makeWithGstreamer(
            QStringLiteral(
                "videotestsrc num-buffers=%1 ! video/x-raw,width=64,height=48,framerate=25/1 "
                "! jpegenc ! avimux name=mux ")
                    .arg(ms / 40) +
                tone + "audio/x-raw,format=S16LE ! mux. mux.",
            path);
    return false;
}

std::string fileName(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Each notice is stamped with the milliseconds since this recorder was made.
void NoticeRecorder::MciNotify(MCIDEVICEID device, MciNotifyKind kind) {
    notices.push_back({device, kind, clock_.elapsed()});
}

// Polls in 10 ms turns of the event loop, so deliveries that need the loop can arrive. The result
// depends only on the count, so a notice arriving during the last turn still counts.
bool NoticeRecorder::waitFor(int count, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (static_cast<int>(notices.size()) < count && timer.elapsed() < timeoutMs)
        spin(10);
    return static_cast<int>(notices.size()) >= count;
}

void spin(int ms) {
    // Runs the event loop without busy waiting.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A process name may contain spaces or parentheses, so the fields are read after the last ')'.
// There the first field is the state and the second the parent pid. Entries that vanish or cannot
// be read are skipped, as are zombies.
std::vector<pid_t> hostChildren() {
    std::vector<pid_t> hosts;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // pid (comm) state ppid ...
        const int close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() < 2 || fields[1] != self.toLatin1() || fields[0] == "Z") continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry))
                .symLinkTarget()
                .endsWith(QLatin1String("/lunohrai-media-host")))
            hosts.push_back(pid);
    }
    return hosts;
}

// The state letter follows ") " in the stat text. A process whose stat cannot be read counts as
// not running.
bool processRuns(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) != "Z";
}

// The device id is copied out even when the open fails. The corrupt-file test expects it to be 0
// then.
MCIERROR openFile(const QString& path, MCIDEVICEID& device) {
    MciOpenParms open;
    open.elementName = fileName(path);
    const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, open);
    device = open.deviceId;
    return error;
}

MCIERROR playNotifying(MCIDEVICEID device, NoticeRecorder& notices) {
    MciPlayParms play;
    play.callback = &notices;
    return mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY, play);
}

// The result is returned whether or not the request succeeded. Only callers that pass `error` can
// tell a failed request from a zero value.
std::uint32_t status(MCIDEVICEID device, MciStatusItem item, MCIERROR* error) {
    MciStatusParms parms;
    parms.item = item;
    const MCIERROR result = mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, parms);
    if (error) *error = result;
    return parms.result;
}

// A rewind only happens when the position equals the length. A failed rewind or play returns
// `presses`, counting every press as stalled. Each press gets its own recorder, so an earlier
// play's late notice cannot satisfy a later wait.
int stalledReplays(MCIDEVICEID device, int presses, int slackMs) {
    int stalled = 0;
    for (int press = 0; press < presses; ++press) {
        if (status(device, MCI_STATUS_POSITION) == status(device, MCI_STATUS_LENGTH) &&
            mciSendCommandA(device, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT) != MCIERR_NONE)
            return presses;
        NoticeRecorder notices;
        if (playNotifying(device, notices) != MCIERR_NONE) return presses;
        const int length = int(status(device, MCI_STATUS_LENGTH));
        const bool ended = notices.waitFor(1, length + slackMs) &&
                           notices.notices[0].kind == MCI_NOTIFY_SUCCESSFUL &&
                           status(device, MCI_STATUS_MODE) == MCI_MODE_STOP &&
                           status(device, MCI_STATUS_POSITION) == status(device, MCI_STATUS_LENGTH);
        if (!ended) {
            ++stalled;
            // What a user does then: Stop, so that the next press starts over.
            mciSendCommandA(device, MCI_STOP, MCI_WAIT);
            mciSendCommandA(device, MCI_SEEK, MCI_SEEK_TO_END | MCI_WAIT);
        }
    }
    return stalled;
}

// The checks run in order and the first failure is kept. The device is closed whenever it opened,
// but a close error is reported only when nothing failed before it.
QString faultPlayingToTheEnd(const QString& path, int withinMs) {
    MCIDEVICEID device = 0;
    if (const MCIERROR error = openFile(path, device))
        return QStringLiteral("open: ") + errorText(error);
    NoticeRecorder notices;
    QString fault;
    if (const MCIERROR error = playNotifying(device, notices))
        fault = QStringLiteral("play: ") + errorText(error);
    else if (!notices.waitFor(1, withinMs))
        fault = QStringLiteral("no notice");
    else if (notices.notices[0].kind != MCI_NOTIFY_SUCCESSFUL)
        fault = QStringLiteral("notice %1").arg(notices.notices[0].kind);
    else if (status(device, MCI_STATUS_MODE) != MCI_MODE_STOP)
        fault = QStringLiteral("not stopped");
    else if (status(device, MCI_STATUS_POSITION) != status(device, MCI_STATUS_LENGTH))
        fault = QStringLiteral("not at the end");
    if (const MCIERROR error = mciSendCommandA(device, MCI_CLOSE, MCI_WAIT);
        fault.isEmpty() && error)
        fault = QStringLiteral("close: ") + errorText(error);
    return fault;
}

// On a failed request this returns all ones rather than 0, so a capability whose value is 0 stays
// distinguishable from a failure.
std::uint32_t capability(MCIDEVICEID device, MciCapability item) {
    MciGetDevCapsParms parms;
    parms.item = item;
    if (mciSendCommandA(device, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, parms) !=
        MCIERR_NONE)
        return 0xffffffffu;
    return parms.result;
}

// Returns an empty string when no text is found for the error.
QString errorText(MCIERROR error) {
    char buffer[4096];
    if (!mciGetErrorStringA(error, buffer, sizeof buffer)) return QString();
    return QString::fromUtf8(buffer);
}

} // namespace media_test
