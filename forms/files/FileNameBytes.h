// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names are bytes; the program's texts are UTF-16. A name that is valid
// UTF-8 decodes as usual. A byte that is not part of valid UTF-8 (an old name
// written in a one-byte code page, say) becomes a lone surrogate U+DC80 +
// the byte, so that encoding the text gives the very same bytes back and the
// name still reaches its file. Text decoded from valid UTF-8 never holds a
// lone surrogate, so the two cannot be confused.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString DecodeFileName(QByteArrayView bytes);
QByteArray EncodeFileName(QStringView name);

// The text to show for a decoded name: each byte that was not UTF-8 shows as
// the replacement character U+FFFD.
QString DisplayFileName(QStringView name);

// Whether a decoded name holds bytes that were not UTF-8.
bool HasUndecodedBytes(QStringView name);
