// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/HostLocator.h"

#include <climits>
#include <unistd.h>

std::string mediaHostExecutable() {
    // Searched once per process: the static keeps the first result, an empty one included, for
    // every later call.
    static const std::string found = [] {
        char self[PATH_MAX];
        // One byte is left spare; readlink writes no terminator, so the returned length alone
        // bounds the string.
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        if (length <= 0) return std::string();
        std::string folder(self, static_cast<std::size_t>(length));
        // Keeps the folder with its trailing slash, so the relative names append directly.
        folder.erase(folder.rfind('/') + 1);
        for (const char* relative :
             {"lunohrai-media-host", "../libexec/lunohrai/lunohrai-media-host"}) {
            const std::string path = folder + relative;
            if (access(path.c_str(), X_OK) == 0) return path;
        }
        return std::string();
    }();
    return found;
}
