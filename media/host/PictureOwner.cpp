// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/PictureOwner.h"

#include <unistd.h>

namespace {
// One instance, made on first use and shared by the setter and the getter.
hostproto::PictureOwner& owner() {
    static hostproto::PictureOwner given;
    return given;
}
} // namespace

void takePictureOwner(int argc, char** argv) {
    std::vector<std::string_view> words;
    // Skips argv[0] and argv[1], the parent's process id.
    for (int i = 2; i < argc; ++i)
        words.emplace_back(argv[i]);
    owner() = hostproto::ownerFromArguments(words);
    // Defaults fill in whatever the arguments left out.
    if (owner().appId.empty()) owner().appId = "lunohrai";
    if (owner().pid == 0) owner().pid = getppid();
}

const hostproto::PictureOwner& pictureOwner() {
    return owner();
}
