// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Word that the user chose files to open, given by the dialog that asked and
// taken by components that will likely open one of them next, so that they
// can get ready while the user goes on (the media player starts a media host).

#include <QStringList>

class FileChoiceListener {
public:
    FileChoiceListener();
    virtual ~FileChoiceListener();
    FileChoiceListener(const FileChoiceListener&) = delete;
    FileChoiceListener& operator=(const FileChoiceListener&) = delete;

    virtual void FilesChosen(const QStringList& paths) = 0;
};

// Tells every listener, in the order they were made.
void AnnounceFilesChosen(const QStringList& paths);
