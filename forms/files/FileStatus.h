// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks the file system about a path by the name's own bytes (FileNameBytes),
// so that names that are not UTF-8 reach their files too.

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

// The path's bytes for the system. A NUL character would cut the path short
// there and name another file: such a path is refused (errno EINVAL).
bool SystemPath(const QString& path, QByteArray& bytes);

enum class Links { Follow, DontFollow };

// stat(2) of the path (lstat(2) with DontFollow); false with errno set when
// the system says no.
bool StatPath(const QString& path, struct stat& st, Links links = Links::Follow);

// Whether the path names something (a dangling link counts with DontFollow).
bool PathExists(const QString& path, Links links = Links::Follow);
// Whether the path names a folder (or a link to one).
bool IsFolderPath(const QString& path);
