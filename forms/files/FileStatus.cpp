// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/files/FileStatus.h"

#include "forms/files/FileNameBytes.h"

#include <cerrno>

// Names read from a folder come back here with their escaped bytes restored, so the same file is
// reached; a NUL is refused first because the system would stop reading the path at it.
bool SystemPath(const QString& path, QByteArray& bytes) {
    if (path.contains(QChar(0))) {
        errno = EINVAL;
        return false;
    }
    bytes = EncodeFileName(path);
    return true;
}

bool StatPath(const QString& path, struct stat& st, Links links) {
    QByteArray bytes;
    if (!SystemPath(path, bytes)) return false;
    // On failure errno is left as stat or lstat set it, for callers that turn it into an error
    // code.
    return (links == Links::Follow ? ::stat(bytes.constData(), &st)
                                   : ::lstat(bytes.constData(), &st)) == 0;
}

bool PathExists(const QString& path, Links links) {
    struct stat st;
    // Any stat failure counts as absent, so an unreadable parent folder (EACCES) also reads as
    // false.
    return StatPath(path, st, links);
}

bool IsFolderPath(const QString& path) {
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}
