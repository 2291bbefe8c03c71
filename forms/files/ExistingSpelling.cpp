// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/files/ExistingSpelling.h"

#include "forms/files/CaseFold.h"
#include "forms/files/FileNameBytes.h"
#include "forms/files/FileStatus.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <dirent.h>

namespace {

// The one entry of `folder` that `name` names when letter case does not
// count; an empty text when there is none or more than one.
QString OnlyMatch(const QString& folder, const QString& name) {
    // An empty folder stands for the working folder.
    DIR* dir = ::opendir(EncodeFileName(folder.isEmpty() ? QStringLiteral(".") : folder));
    if (!dir) return {};
    QStringDecoder cp1251("windows-1251", QStringDecoder::Flag::Stateless);
    QString found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView bytes(entry->d_name);
        const QString kept = DecodeFileName(bytes);
        // Each entry is compared by its byte-keeping text; only an entry with undecodable bytes is
        // also tried in the locale decoding and in code page 1251. An entry matching several ways
        // still counts once.
        if (EqualIgnoringCase(kept, name) ||
            (HasUndecodedBytes(kept) &&
             (EqualIgnoringCase(QFile::decodeName(entry->d_name), name) ||
              EqualIgnoringCase(QString(cp1251.decode(bytes)), name)))) {
            found = kept;
            ++matches;
        }
    }
    ::closedir(dir);
    // Two or more matches, such as "Song.mp3" and "song.mp3" for "SONG.mp3", give no answer.
    return matches == 1 ? found : QString();
}

} // namespace

QString ExistingSpelling(const QString& path) {
    // A path that exists as written, links not followed, comes back untouched; otherwise the
    // result is built from the cleaned path.
    if (path.isEmpty() || PathExists(path, Links::DontFollow)) return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList parts = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    QString done = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        auto joined = [&](const QString& name) {
            return done.isEmpty() ? name : done.endsWith(u'/') ? done + name : done + u'/' + name;
        };
        QString part = parts[i];
        // ".." is kept as written. A missing part with no single match returns the whole original
        // path, not a partly respelled one. Example: "/m/song.MP3" with only "Song.mp3" present
        // gives "/m/Song.mp3".
        if (part != QLatin1String("..") && !PathExists(joined(part), Links::DontFollow)) {
            const QString match = OnlyMatch(done, part);
            if (match.isEmpty()) return path;
            part = match;
        }
        done = joined(part);
    }
    return done;
}
