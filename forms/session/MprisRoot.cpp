// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/session/MprisRoot.h"

#include "forms/session/MediaPlayerRemote.h"

// Keeps a reference to the remote, so the remote must outlive this adaptor; Raise and Quit only
// forward to it.
MprisRoot::MprisRoot(QObject* object, MediaPlayerRemote& remote)
    : QDBusAbstractAdaptor(object), remote_(remote) {}

void MprisRoot::Raise() {
    remote_.Raise();
}

void MprisRoot::Quit() {
    remote_.Quit();
}
