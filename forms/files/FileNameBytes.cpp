// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/files/FileNameBytes.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char16_t EscapeBase = 0xDC00; // + a byte from 0x80 to 0xFF

// Whether the unit at `i` stands for a byte: a low surrogate of the escape
// range that is not the second half of a pair (U+10080, say, is a pair whose
// second half lies in that range too).
bool IsEscapeAt(QStringView text, qsizetype i) {
    const char16_t unit = text[i].unicode();
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF &&
           !(i > 0 && text[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at `s` (at most `left` bytes), or 0.
// Overlong forms, surrogates and code points above U+10FFFF are not valid.
int ValidSequence(const unsigned char* s, qsizetype left, char32_t& c) {
    const unsigned char b = s[0];
    int length;
    char32_t min;
    if (b >= 0xC2 && b <= 0xDF)
        length = 2, min = 0x80, c = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        length = 3, min = 0x800, c = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        length = 4, min = 0x10000, c = b & 0x07;
    else
        return 0;
    if (left < length) return 0;
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (s[i] & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

} // namespace

QString DecodeFileName(QByteArrayView bytes) {
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = strict(bytes);
    if (!strict.hasError()) return text;
    text.clear();
    text.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size();) {
        if (s[i] < 0x80) {
            text += QChar(s[i++]);
            continue;
        }
        char32_t c;
        if (const int length = ValidSequence(s + i, bytes.size() - i, c)) {
            text += QStringView(QChar::fromUcs4(c));
            i += length;
        } else {
            text += QChar(EscapeBase + s[i++]);
        }
    }
    return text;
}

QByteArray EncodeFileName(QStringView name) {
    if (!HasUndecodedBytes(name)) return name.toUtf8();
    QByteArray bytes;
    bytes.reserve(name.size() * 3);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype run = 0; // start of the text not yet encoded
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!IsEscapeAt(name, i)) continue;
        bytes += utf8(name.mid(run, i - run));
        bytes += char(name[i].unicode() - EscapeBase);
        run = i + 1;
    }
    bytes += utf8(name.mid(run));
    return bytes;
}

QString DisplayFileName(QStringView name) {
    QString text = name.toString();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (IsEscapeAt(name, i)) text[i] = QChar::ReplacementCharacter;
    return text;
}

bool HasUndecodedBytes(QStringView name) {
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsEscapeAt(name, i)) return true;
    return false;
}
