// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/files/WorkingFolder.h"

#include "forms/files/CaseFold.h"
#include "forms/files/FileNameBytes.h"
#include "forms/files/FileStatus.h"
#include "forms/files/InOutError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray CurrentFolderBytes() {
    // getcwd fails with ERANGE while the buffer is too short, so it is doubled from 4096 until the
    // path fits; any other failure returns empty with errno left for the caller.
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    // getcwd writes a NUL-terminated path, so the array takes the bytes up to that terminator.
    return QByteArray(buffer.data());
}

} // namespace

QString CurrentFolder() {
    const QByteArray bytes = CurrentFolderBytes();
    // An empty result means getcwd failed; the code raised comes from its errno.
    if (bytes.isEmpty()) throw EInOutError(InOutErrorCode(errno));
    return DecodeFileName(bytes);
}

void ChangeFolder(const QString& path) {
    QByteArray bytes;
    // A NUL in the path sets EINVAL, which maps to code 3, "Invalid filename".
    if (!SystemPath(path, bytes) || ::chdir(bytes.constData()) != 0)
        throw EInOutError(InOutErrorCode(errno));
}

bool FileExists(const QString& path) {
    struct stat st;
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(const QString& path) {
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool SamePath(const QString& a, const QString& b) {
    // Equal texts are the same without asking the system; texts differing beyond letter case never
    // are.
    if (a == b) return true;
    if (!EqualIgnoringCase(a, b)) return false;
    struct stat sa, sb;
    const bool distinct =
        StatPath(a, sa) && StatPath(b, sb) && (sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino);
    return !distinct;
}

QString JoinPath(const QString& folder, QStringView name) {
    QString path = folder;
    if (!path.endsWith(u'/')) path += u'/';
    path += name;
    return path;
}

// O_PATH opens the folder without reading it and O_CLOEXEC keeps the descriptor out of child
// processes; when opening fails, the path bytes are kept instead.
WorkingFolderKeeper::WorkingFolderKeeper() : fd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) path_ = CurrentFolderBytes();
}

WorkingFolderKeeper::~WorkingFolderKeeper() {
    // Nothing sensible is left to do if the way back is gone as well.
    if (fd_ >= 0) {
        [[maybe_unused]] const int rc = ::fchdir(fd_);
        ::close(fd_);
    } else if (!path_.isEmpty()) {
        // path_ is also empty when getcwd failed, and then nothing is restored.
        [[maybe_unused]] const int rc = ::chdir(path_.constData());
    }
}
