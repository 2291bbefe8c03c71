// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chosen path as the file system spells it. Names are compared without
// regard to letter case, the way the file list compares them: a part of the
// path that does not exist as written is replaced by the one entry of its
// folder that equals it when case does not count. When the folder holds
// several such spellings ("Song.mp3" and "song.mp3") and none is written
// exactly, the part stays as written, and so does a part that matches nothing.
//
// A name that is not UTF-8 (an old name written in the Cyrillic code page
// 1251, say) is matched too, by the text Qt shows for it (U+FFFD for every
// broken byte) and by its reading in code page 1251 ("Пісня.mp3" typed finds
// the old file of that name); the part is then replaced by the entry's name
// with its bytes kept (see FileNameBytes.h).

#include <QString>

// `path` (absolute, or relative to the working folder) with each part spelled
// as the file system holds it where one entry matches.
QString ExistingSpelling(const QString& path);
