// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the committed pictures and the search-animation clip byte by byte:
// formats, sizes, transparent-colour pixels, and that the clip reader accepts
// the clip and rejects every damaged copy of it without crashing.
#include "forms/graphics/AviClip.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds a path under the repository root named by LUNOHRAI_TEST_SOURCE; initTestCase fails first
// if that variable is empty, so every other test can rely on it.
QString sourcePath(const QString& relative) {
    return qEnvironmentVariable("LUNOHRAI_TEST_SOURCE") + QLatin1Char('/') + relative;
}

// An unreadable or missing file gives an empty array rather than an error, so the size checks that
// follow each read are what report it.
QByteArray readSource(const QString& relative) {
    QFile file(sourcePath(relative));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Reads four bytes least significant first, as BMP, RIFF and AVI headers store them; each byte
// goes through quint8 first so that a high bit does not sign-extend into the upper bits.
quint32 le32(const QByteArray& b, qsizetype at) {
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
           quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24;
}
quint16 le16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
// PNG and JPEG store their numbers most significant byte first, so these two readers are the
// mirror of le16 and le32.
quint16 be16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}
quint32 be32(const QByteArray& b, qsizetype at) {
    return quint32(be16(b, at)) << 16 | be16(b, at + 2);
}
// Writes v back in the same little-endian order that le32 reads, so setLe32 followed by le32 at
// the same offset gives v back.
void setLe32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A 24-bit BMP read from its bytes, pixels top row first.
struct Bmp {
    // Left at zero and empty when readBmp24 stops on a failed check; callers look at
    // QTest::currentTestFailed before using them.
    int width = 0, height = 0;
    std::vector<QRgb> pixels;
    // Row-major with row 0 at the top, so bmp.at(0, height - 1) is the bottom-left pixel.
    QRgb at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Checks the header facts shared by all our BMPs and decodes the rows.
void readBmp24(const QString& relative, Bmp& bmp) {
    // The QVERIFY and QCOMPARE checks below only return from this function on failure, which is
    // why every caller tests QTest::currentTestFailed before reading the result.
    const QByteArray b = readSource(relative);
    QVERIFY2(b.size() > 54, qPrintable(relative));
    QCOMPARE(b.left(2), QByteArray("BM"));
    // The file-size field at offset 2 must equal the real length, so a cut or padded file is
    // caught here.
    QCOMPARE(le32(b, 2), quint32(b.size()));
    QCOMPARE(le32(b, 14), 40u); // BITMAPINFOHEADER
    const qint32 width = qint32(le32(b, 18)), height = qint32(le32(b, 22));
    QVERIFY2(height > 0, "rows must be stored bottom-up");
    QCOMPARE(le16(b, 26), quint16(1));  // planes
    QCOMPARE(le16(b, 28), quint16(24)); // bits per pixel
    QCOMPARE(le32(b, 30), 0u);          // BI_RGB
    const quint32 offset = le32(b, 10);
    // Each stored row is padded to a multiple of four bytes; for the 17-pixel-wide glyphs that is
    // 17 × 3 = 51, rounded up to 52.
    const qsizetype rowBytes = (width * 3 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header, so the pixels cannot start any
    // earlier.
    QVERIFY(offset >= 54);
    // The pixel data must fill the file exactly; for a 17 × 18 glyph that is 52 × 18 = 936 bytes
    // after the offset.
    QCOMPARE(b.size() - qsizetype(offset), rowBytes * height);
    bmp.width = width;
    bmp.height = height;
    bmp.pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // A positive height means the rows are stored bottom-up, so top row y is read from stored
        // row height - 1 - y.
        const qsizetype row = offset + (height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const qsizetype p = row + x * 3;
            // The stored byte order is blue, green, red, so the bytes are swapped into qRgb's red,
            // green, blue.
            bmp.pixels[size_t(y) * size_t(width) + size_t(x)] =
                qRgb(quint8(b[p + 2]), quint8(b[p + 1]), quint8(b[p]));
        }
    }
}

// qRgb sets alpha to 0xFF, so decoded pure white compares equal to this all-ones value.
constexpr QRgb pureWhite = 0xFFFFFFFF;

// Pure-white pixels reachable from the four corners through pure white.
int whiteCornerPixels(const Bmp& bmp) {
    // A depth-first flood fill with an explicit stack, seeded at the four corners; a corner that
    // is not white adds nothing.
    std::vector<bool> seen(bmp.pixels.size(), false);
    std::vector<QPoint> todo{
        {0, 0}, {bmp.width - 1, 0}, {0, bmp.height - 1}, {bmp.width - 1, bmp.height - 1}};
    int count = 0;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        // Neighbours are pushed without a bounds check, so points off the picture are dropped here
        // when they are popped.
        if (p.x() < 0 || p.y() < 0 || p.x() >= bmp.width || p.y() >= bmp.height) continue;
        const size_t i = size_t(p.y()) * size_t(bmp.width) + size_t(p.x());
        // The seen mark stops a pixel from being counted twice when several neighbours push it.
        if (seen[i] || bmp.pixels[i] != pureWhite) continue;
        seen[i] = true;
        ++count;
        todo.insert(todo.end(),
                    {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    // When this equals the total count of pure-white pixels, every white pixel is connected to a
    // corner and no white lies inside the ball.
    return count;
}

} // namespace

class TestArt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("LUNOHRAI_TEST_SOURCE"),
                 "LUNOHRAI_TEST_SOURCE must name the repository root");
    }

    void bmpHeaders_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("expand") << "art/expand.bmp" << 17 << 18;
        QTest::newRow("collapse") << "art/collapse.bmp" << 17 << 18;
        QTest::newRow("shield") << "art/shield.bmp" << 37 << 46;
        QTest::newRow("clipboard") << "art/clipboard.bmp" << 128 << 128;
        QTest::newRow("power") << "art/power.bmp" << 26 << 26;
    }
    void bmpHeaders() {
        QFETCH(QString, file);
        QFETCH(int, width);
        QFETCH(int, height);
        Bmp bmp;
        readBmp24(file, bmp);
        // readBmp24 returns normally even after a failed check, so the width and height are
        // compared only when its header checks passed.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(bmp.width, width);
        QCOMPARE(bmp.height, height);
    }

    // Pure white only in the 33 corner pixels outside the ball, the rim kept
    // off pure white, and saturated red in the lower half.
    void glyphWhiteCorners_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("expand") << "art/expand.bmp";
        QTest::newRow("collapse") << "art/collapse.bmp";
    }
    void glyphWhiteCorners() {
        QFETCH(QString, file);
        Bmp bmp;
        readBmp24(file, bmp);
        if (QTest::currentTestFailed()) return;
        // The two counts are both 33 only when the white pixels are exactly the ones the corner
        // fill reaches.
        const auto whites = std::count(bmp.pixels.begin(), bmp.pixels.end(), pureWhite);
        QCOMPARE(whites, 33);
        QCOMPARE(whiteCornerPixels(bmp), 33);
        // The bottom-left pixel must be pure white as well, since that corner is the one other
        // code is expected to take its transparent colour from.
        QCOMPARE(bmp.at(0, bmp.height - 1), pureWhite);
        bool red = false;
        // The search covers rows from height / 2 down to the bottom; for height 18 those are rows
        // 9 to 17.
        for (int y = bmp.height / 2; y < bmp.height; ++y)
            for (int x = 0; x < bmp.width; ++x)
                red = red || bmp.at(x, y) == qRgb(0xFF, 0x40, 0x40);
        QVERIFY2(red, "no saturated red FF4040 in the lower half");
    }

    void glyphsDifferOnlyInChevronRows() {
        Bmp expand, collapse;
        readBmp24("art/expand.bmp", expand);
        readBmp24("art/collapse.bmp", collapse);
        if (QTest::currentTestFailed()) return;
        bool chevronsDiffer = false;
        for (int y = 0; y < expand.height; ++y) {
            for (int x = 0; x < expand.width; ++x) {
                // Rows 4 to 14 inclusive may differ and at least one pixel in them must; every
                // pixel in any other row must match exactly.
                if (y >= 4 && y <= 14)
                    chevronsDiffer = chevronsDiffer || expand.at(x, y) != collapse.at(x, y);
                else
                    QVERIFY2(expand.at(x, y) == collapse.at(x, y),
                             qPrintable(QStringLiteral("differ at %1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(chevronsDiffer);
    }

    void menuPicturesTransparentColour() {
        for (const char* file : {"art/shield.bmp", "art/clipboard.bmp"}) {
            Bmp bmp;
            readBmp24(file, bmp);
            if (QTest::currentTestFailed()) return;
            QCOMPARE(bmp.at(0, bmp.height - 1), pureWhite);
        }

        // The power button's transparent colour is a dark blue that only the
        // bottom-left pixel has.
        Bmp power;
        readBmp24("art/power.bmp", power);
        if (QTest::currentTestFailed()) return;
        // The bottom-left pixel is taken as the transparent colour, and it must be mostly blue and
        // dark in every channel.
        const QRgb corner = power.at(0, power.height - 1);
        QVERIFY2(qBlue(corner) > qRed(corner) && qBlue(corner) > qGreen(corner) &&
                     qBlue(corner) < 0xA0 && qRed(corner) < 0x40 && qGreen(corner) < 0x40,
                 "bottom-left pixel is not dark blue");
        // Counting exactly one match means no other pixel would turn transparent along with the
        // corner.
        QCOMPARE(std::count(power.pixels.begin(), power.pixels.end(), corner), 1);
    }

    void programIcon() {
        const QByteArray b = readSource("art/MAINICON.png");
        // 33 bytes is the 8-byte signature plus a whole IHDR chunk (4-byte length, 4-byte type, 13
        // data bytes, 4-byte CRC), so every offset read below lies inside the file.
        QVERIFY(b.size() > 33);
        QCOMPARE(b.left(8), QByteArray("\x89PNG\r\n\x1a\n"));
        QCOMPARE(b.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(be32(b, 16), 128u);
        QCOMPARE(be32(b, 20), 128u);
        QCOMPARE(int(quint8(b[24])), 8); // bits per sample
        QCOMPARE(int(quint8(b[25])), 6); // RGBA

        QImage icon;
        QVERIFY(icon.loadFromData(b, "PNG"));
        QVERIFY(icon.hasAlphaChannel());
        // The four corner pixels must be fully transparent, while the centre must be fully opaque.
        for (QPoint p : {QPoint(0, 0), QPoint(127, 0), QPoint(0, 127), QPoint(127, 127)})
            QCOMPARE(qAlpha(icon.pixel(p)), 0);
        QCOMPARE(qAlpha(icon.pixel(64, 64)), 255);
    }

    void infoPicture() {
        const QByteArray b = readSource("art/photo.jpg");
        QVERIFY(b.size() > 20);
        QCOMPARE(be16(b, 0), quint16(0xFFD8)); // SOI
        bool jfif = false, progressive = false;
        // Segments are walked one by one from just after the two-byte start-of-image marker.
        qsizetype pos = 2;
        while (pos + 4 <= b.size()) {
            QCOMPARE(quint8(b[pos]), quint8(0xFF));
            const quint8 marker = quint8(b[pos + 1]);
            // A segment's length counts its own two length bytes but not the marker, so it is at
            // least 2 and the segment ends at pos + 2 + length.
            const qsizetype length = be16(b, pos + 2);
            QVERIFY(length >= 2 && pos + 2 + length <= b.size());
            const qsizetype seg = pos + 4; // segment data after the length
            // In the JFIF segment the identifier takes five bytes and the version two, so the
            // units byte is at seg + 7 and the two densities follow at seg + 8 and seg + 10.
            if (marker == 0xE0 && b.mid(seg, 5) == QByteArray("JFIF\0", 5)) {
                jfif = true;
                QCOMPARE(int(quint8(b[seg + 7])), 1); // density in dots per inch
                QCOMPARE(be16(b, seg + 8), quint16(96));
                QCOMPARE(be16(b, seg + 10), quint16(96));
            }
            // Any baseline frame header fails the test at once, even if a progressive one appears
            // later.
            QVERIFY2(marker != 0xC0 && marker != 0xC1, "baseline frame instead of progressive");
            if (marker == 0xC2) {
                progressive = true;
                QCOMPARE(int(quint8(b[seg])), 8);         // sample precision
                QCOMPARE(be16(b, seg + 1), quint16(110)); // height
                QCOMPARE(be16(b, seg + 3), quint16(90));  // width
                QCOMPARE(int(quint8(b[seg + 5])), 3);     // components
                // Each component entry is three bytes (id, sampling factors, table), so the
                // factors byte of component c sits at seg + 6 + 3c + 1; 0x11 means one by one.
                for (int c = 0; c < 3; ++c)
                    QCOMPARE(int(quint8(b[seg + 6 + 3 * c + 1])), 0x11); // no subsampling
            }
            // Compressed scan data follows the start-of-scan header and has no segment structure,
            // so the walk must stop here.
            if (marker == 0xDA) // start of scan: headers are over
                break;
            // Moves to the next marker; a wrong length would usually land on a byte other than
            // 0xFF and fail the check at the top of the loop.
            pos += 2 + length;
        }
        QVERIFY2(jfif, "no JFIF APP0 segment");
        QVERIFY2(progressive, "no SOF2 segment");
    }

    void buttonBarPictures_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"play", "pause", "stop"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void buttonBarPictures() {
        QFETCH(QString, name);
        QImage coloured, greyed;
        // Each name needs two files, a coloured and a greyed version, both in the media player's
        // resource folder.
        QVERIFY(coloured.load(sourcePath("forms/res/mediaplayer/" + name + ".png")));
        QVERIFY(greyed.load(sourcePath("forms/res/mediaplayer/" + name + "-grey.png")));
        for (const QImage& img : {coloured, greyed}) {
            // 21 by 16 is the largest either picture may be; smaller is accepted.
            QVERIFY(img.width() <= 21 && img.height() <= 16);
            QVERIFY(img.hasAlphaChannel());
            QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        }
        // The greyed picture must differ from the coloured one, so a copied file fails here.
        QVERIFY(coloured != greyed);
    }

    void findFileClipLoads() {
        const AviClip clip = AviClip::load(sourcePath("forms/res/findfile.avi"));
        QCOMPARE(clip.frameCount(), 16);
        QCOMPARE(clip.frameSize(), QSize(16, 16));
        // Between 83 and 100 milliseconds a frame, which is roughly ten to twelve frames a second.
        QVERIFY(clip.microsecondsPerFrame() >= 83000 && clip.microsecondsPerFrame() <= 100000);
        const QRgb background = clip.frames().front().pixel(0, 0);
        for (int i = 0; i < clip.frameCount(); ++i) {
            const QImage& frame = clip.frames()[size_t(i)];
            QCOMPARE(frame.size(), QSize(16, 16));
            QCOMPARE(frame.pixel(0, 0), background);
            // The modulo compares the last frame with the first, so no two neighbours in the
            // looped animation may be identical.
            QVERIFY2(frame != clip.frames()[size_t((i + 1) % 16)], "animation does not move");
        }
    }

    // A clip stored top-down (negative height) reads the same as bottom-up.
    void topDownClipReadsUpright() {
        QByteArray b = readSource("forms/res/findfile.avi");
        const AviClip upright = AviClip::fromData(b);
        // The first "strf" and "movi" in the bytes are taken as the stream-format chunk and the
        // frame list.
        const qsizetype strf = b.indexOf("strf");
        const qsizetype moviList = b.indexOf("movi");
        QVERIFY(strf > 0 && moviList > 0);
        // strf + 8 is where the bitmap info header starts, after the chunk id and size, and
        // biHeight lies 8 bytes into it, after biSize and biWidth.
        setLe32(b, strf + 8 + 8, quint32(-16));
        // Reverse each frame's rows in place.
        for (qsizetype chunk = moviList + 4; b.mid(chunk, 4) == "00db";
             chunk += 8 + le32(b, chunk + 4)) {
            // Each frame is 16 rows of 16 pixels at 3 bytes, so 48 bytes a row and 768 a frame;
            // the rows are copied out first so the reversal reads from an unchanged copy.
            const QByteArray rows = b.mid(chunk + 8, 16 * 48);
            for (int r = 0; r < 16; ++r)
                b.replace(chunk + 8 + r * 48, 48, rows.mid((15 - r) * 48, 48));
        }
        // After the flip the reader must return frames equal pixel for pixel to the unflipped
        // clip, which shows it honours the negative height.
        const AviClip flipped = AviClip::fromData(b);
        QCOMPARE(flipped.frameCount(), upright.frameCount());
        for (int i = 0; i < upright.frameCount(); ++i)
            QCOMPARE(flipped.frames()[size_t(i)], upright.frames()[size_t(i)]);
    }

    void corruptClipsThrow_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = readSource("forms/res/findfile.avi");
        QVERIFY(good.size() > 1000);
        const qsizetype strf = good.indexOf("strf"), strh = good.indexOf("strh");
        const qsizetype avih = good.indexOf("avih"), movi = good.indexOf("movi");
        const qsizetype frame0 = good.indexOf("00db");

        // The cuts include the empty file, points inside the 12-byte RIFF header, points inside
        // the stream format and the first frame, and every byte but the last.
        for (qsizetype cut :
             {qsizetype(0), qsizetype(4), qsizetype(11), qsizetype(12), qsizetype(40), strf + 20,
              movi, frame0 + 100, good.size() / 2, good.size() - 1})
            QTest::addRow("truncated at %lld", qlonglong(cut)) << good.left(cut);

        // Returns a copy of the good clip with one 32-bit little-endian field overwritten, leaving
        // good itself unchanged.
        auto patched = [&](qsizetype at, quint32 value) {
            QByteArray b = good;
            setLe32(b, at, value);
            return b;
        };
        // Sizes past the end of the data and sizes too small to hold the chunks inside must both
        // be rejected.
        QTest::newRow("RIFF size huge") << patched(4, 0xFFFFFFF0u);
        QTest::newRow("RIFF size tiny") << patched(4, 2);
        QTest::newRow("hdrl size past end") << patched(16, 0x7FFFFFFFu);
        QTest::newRow("avih size short") << patched(avih + 4, 8);
        QTest::newRow("strh size past list") << patched(strh + 4, 0x10000u);
        QTest::newRow("strf size short") << patched(strf + 4, 12);
        // The bitmap header's own size, at the start of strf's data, may not claim more bytes than
        // the chunk has.
        QTest::newRow("biSize past strf") << patched(strf + 8, 400);
        QTest::newRow("width zero") << patched(strf + 12, 0);
        QTest::newRow("width huge") << patched(strf + 12, 0x7FFFFFFFu);
        QTest::newRow("height most negative") << patched(strf + 16, 0x80000000u);
        // Writes 1 into the 16-bit planes field and 8 into the bit-count field that follows it.
        QTest::newRow("8-bit frames") << patched(strf + 8 + 12, 8u << 16 | 1);
        // A nonzero compression code, so the frames are no longer uncompressed RGB.
        QTest::newRow("compressed frames") << patched(strf + 8 + 16, 0x47504A4Du);
        QTest::newRow("audio stream") << patched(strh + 8, 0x73647561u /* auds */);
        // Clears both the main header's time per frame and the stream header's rate, so no frame
        // duration can be derived from either.
        QTest::newRow("no frame rate") << [&] {
            QByteArray b = patched(avih + 8, 0);
            setLe32(b, strh + 8 + 24, 0);
            return b;
        }();
        // Frame chunk sizes other than 768 must be rejected, whether one byte over, two under or
        // with every bit flipped.
        QTest::newRow("frame size field +1") << patched(frame0 + 4, 16 * 48 + 1);
        QTest::newRow("frame size field -2") << patched(frame0 + 4, 16 * 48 - 2);
        QTest::newRow("frame size field flipped") << patched(frame0 + 4, ~quint32(16 * 48));
        QTest::newRow("movi renamed") << [&] {
            QByteArray b = good;
            b[movi] = 'x';
            return b;
        }();
        // Changes every "00db" to "00wb", so the list keeps chunks but none of them are frames.
        QTest::newRow("frames renamed") << [&] {
            QByteArray b = good;
            for (qsizetype at = b.indexOf("00db"); at >= 0; at = b.indexOf("00db", at + 1))
                b[at + 2] = 'w';
            return b;
        }();
        QTest::newRow("first frame empty") << patched(frame0 + 4, 0);
        QTest::newRow("empty") << QByteArray();
        // Same length as the good clip but all zero, so the file is the right size yet no header
        // is there.
        QTest::newRow("zero bytes") << QByteArray(good.size(), '\0');
        // A fixed seed makes the noise, and so every random row, the same on every run.
        QRandomGenerator random(20070);
        for (int n : {7, 64, 4096, int(good.size())}) {
            QByteArray noise(n, '\0');
            for (char& c : noise)
                c = char(random.bounded(256));
            QTest::addRow("random %d bytes", n) << noise;
            // Keeps the good 12-byte RIFF header and replaces the rest with noise, so the reader
            // gets past the header before meeting garbage.
            QByteArray riff = good.left(12) + noise.mid(12);
            // The RIFF size is made to match the array; for 7 bytes of noise, noise.mid(12) is
            // empty, the array is 12 bytes and the size written is 4.
            setLe32(riff, 4, quint32(qMax(riff.size(), qsizetype(12)) - 8));
            QTest::addRow("random %d bytes after a RIFF header", n) << riff;
        }
    }
    void corruptClipsThrow() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AviClip::fromData(bytes));
    }

    // Every prefix of the clip is rejected, and any one header byte changed
    // either is rejected or still gives a sane clip; nothing crashes.
    void damagedClipsNeverCrash() {
        const QByteArray good = readSource("forms/res/findfile.avi");
        // Every length from zero up to one byte short of the whole file must throw, not only the
        // cuts listed in the data rows.
        for (qsizetype cut = 0; cut < good.size(); ++cut)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, AviClip::fromData(good.left(cut)));
        // Header bytes run up to the first frame chunk's id and size; each one in turn is set to
        // 0x00, 0x7F and 0xFF.
        const qsizetype headerEnd = good.indexOf("00db") + 8;
        for (qsizetype at = 0; at < headerEnd; ++at) {
            for (quint8 value : {quint8(0x00), quint8(0x7F), quint8(0xFF)}) {
                QByteArray b = good;
                b[at] = char(value);
                // Either outcome passes, a thrown runtime_error or a clip with frames, a positive
                // duration and uniformly sized frames; a crash or any other exception fails the
                // test.
                try {
                    const AviClip clip = AviClip::fromData(b);
                    QVERIFY(clip.frameCount() > 0);
                    QVERIFY(clip.microsecondsPerFrame() > 0);
                    for (const QImage& frame : clip.frames())
                        QCOMPARE(frame.size(), clip.frameSize());
                } catch (const std::runtime_error&) {
                }
            }
        }
    }

    // The clip is a few kilobytes: reading it must not reserve anything near
    // the size limit, or the program cannot start where memory is capped.
    void clipLoadsUnderATightMemoryCap() {
        const QString path = sourcePath("forms/res/findfile.avi");
        // The cap is set in a child process so that the limit never applies to the test runner
        // itself.
        const pid_t child = fork();
        if (child == 0) {
            long pages = 0;
            if (FILE* f = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
                std::fclose(f);
            }
            // The first number in statm is the whole address space in pages; the cap allows that
            // much plus 16 MiB.
            const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20);
            const rlimit limit{cap, cap};
            // Exit code 2 means the cap could not be measured or set, kept apart from 1 for a
            // thrown load and 3 for a wrong frame count.
            if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
            try {
                // _exit skips atexit handlers and stdio flushing, so the child does not run the
                // parent's copied teardown.
                _exit(AviClip::load(path).frameCount() == 16 ? 0 : 3);
            } catch (...) {
                _exit(1);
            }
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child killed by a signal, such as an abort when an allocation fails under the cap, has
        // not exited normally and fails here.
        QVERIFY2(WIFEXITED(status), "the clip reader died under the memory cap");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void clipFilesThatCannotBeRead() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 AviClip::load(sourcePath("forms/res/no-such-clip.avi")));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile bad(dir.filePath("bad.avi"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(readSource("forms/res/findfile.avi").left(500));
        bad.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AviClip::load(bad.fileName()));
        // A missing file, a file cut at 500 bytes and a directory must all raise runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AviClip::load(dir.path())); // a folder
    }
};

// Runs the tests without a GUI application object, since they only read bytes and decode images.
QTEST_GUILESS_MAIN(TestArt)
#include "tst_art.moc"
