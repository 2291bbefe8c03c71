// SPDX-License-Identifier: GPL-3.0-or-later
// lunohrai-media-host: plays one open device of the media layer: its
// decoder process (lunohrai-media-decoder, locked down) decodes the file,
// this process checks what it decoded and plays and shows it. A damaged file
// can only ever end the decoder.
// Started by the layer with the protocol channel on stdin/stdout, the
// program's process id and where the picture goes (PictureOwner) as its
// arguments; ends when the channel closes.

#include "media/host/Channel.h"
#include "media/host/Decoders.h"
#include "media/host/PictureOwner.h"
#include "media/host/Player.h"
#include "media/host/ProcessSetup.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <gst/gst.h>
#include <unistd.h>

int main(int argc, char** argv) {
    // Run by hand from a terminal it would only wait for requests that never come.
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "%s: the media host of lunohrai, started by the program only\n",
                     argv[0]);
        return 1;
    }
    const pid_t parent = argc > 1 ? static_cast<pid_t>(std::atol(argv[1])) : getppid();
    const int fd = takeProtocolChannel(parent);
    takePictureOwner(argc, argv);
    // The picture's window is made on a streaming thread and served on the
    // main loop: Xlib must know it is used from more than one thread.
    XInitThreads();
    chooseRegistryCache();
    keepSoundServerFilesOutOfHome();
    g_set_prgname("lunohrai-media-host");
    // The title of a video's own window.
    g_set_application_name("Лунограй");
    // Also brings the plugin registry up to date, which the decoder only reads.
    gst_init(nullptr, nullptr);
    loadCommonPlugins();

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    Player* player = nullptr;
    Channel channel(
        fd, [&](std::string_view line) { player->handle(line); }, [&] { g_main_loop_quit(loop); });
    Player device(channel);
    player = &device;
    // The outputs get ready while nothing else is to be done, unless the
    // open comes first (the decoder, started by the player, gets ready too).
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer self) -> gboolean {
            auto* player = static_cast<Player*>(self);
            if (player->opened()) return G_SOURCE_REMOVE;
            warmUpOutputs();
            player->prepareSound();
            return G_SOURCE_REMOVE;
        },
        &device, nullptr);
    g_main_loop_run(loop);
    // The layer closed the channel (or is gone). Leave without tearing the
    // pipeline down: with a broken stream that can hang, and the sound
    // stops with the process anyway.
    _exit(0);
}
