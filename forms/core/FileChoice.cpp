// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/FileChoice.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<FileChoiceListener*>& listeners() {
    static std::vector<FileChoiceListener*> all;
    return all;
}
} // namespace

FileChoiceListener::FileChoiceListener() {
    listeners().push_back(this);
}

FileChoiceListener::~FileChoiceListener() {
    std::erase(listeners(), this);
}

void AnnounceFilesChosen(const QStringList& paths) {
    // A listener may go while it is told: each is told from a copy.
    const std::vector<FileChoiceListener*> now = listeners();
    for (FileChoiceListener* listener : now)
        if (std::ranges::find(listeners(), listener) != listeners().end())
            listener->FilesChosen(paths);
}
