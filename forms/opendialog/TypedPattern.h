// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A name typed into the file-open dialog with "*" or "?" in it is a filter of
// the dialog's view, not an answer: Open (or Enter) shows the files of the
// folder that it matches, folders all the same, and the dialog stays up.
// A folder before the pattern ("music/*.wav", "/srv/*.mp3") is entered
// first; ";" separates several patterns. The filter holds while the user
// moves between folders, until an entry of the file types list is chosen,
// which puts that entry's patterns back. Patterns follow the file list's
// rules: letter case does not count, "[" and "]" stand for themselves.

#include <QString>
#include <QStringList>

class QFileDialog;

// The patterns the view filters by for a typed name, in the form the
// dialog's file system model takes: a list of wildcard patterns in which
// "[" and "]" are written as one-character sets.
QStringList ViewPatterns(const QString& typedName);

// `typedPath`: the one name typed into the name box, joined to the shown
// folder. When its name holds "*" or "?", no file has that very name, and its
// folder exists (and holds neither), the dialog shows that folder filtered by the name's patterns
// and the answer is true. Otherwise nothing changes and the answer is false: the name is answered
// as any other.
bool FilterViewByTypedPattern(QFileDialog& dialog, const QString& typedPath);
