// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/session/DesktopSession.h"

#include "forms/controls/TMediaPlayer.h"
#include "forms/core/TApplication.h"
#include "forms/session/MediaPlayerRemote.h"
#include "forms/session/ScreenReaderStatus.h"

namespace {
// The first bar of the first form that has one: the desktop knows one player
// per program.
TMediaPlayer* firstBar() {
    if (!Application) return nullptr;
    for (TComponent* owned : Application->Components())
        if (auto* form = dynamic_cast<TForm*>(owned))
            for (TComponent* c : form->Components())
                if (auto* bar = dynamic_cast<TMediaPlayer*>(c)) return bar;
    return nullptr;
}
} // namespace

void StartDesktopSession() {
    ScreenReaderStatus::Start();
    if (TMediaPlayer* bar = firstBar()) MediaPlayerRemote::Attach(bar);
}
