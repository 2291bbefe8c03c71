// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/files/CaseFold.h"

namespace {

// Reads the code point at `i` and moves `i` past it.
char32_t NextCodePoint(QStringView text, qsizetype& i) {
    // Precondition: i < text.size(). Only a high surrogate followed by a low one forms a pair; any
    // other surrogate advances one unit and is returned as it is.
    const char16_t unit = text[i++].unicode();
    if (QChar::isHighSurrogate(unit) && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[i++].unicode());
    return unit;
}

} // namespace

void AppendFolded(QStringView text, std::u32string& out) {
    for (qsizetype i = 0; i < text.size();)
        out.push_back(FoldCodePoint(NextCodePoint(text, i)));
}

std::u32string Folded(QStringView text) {
    std::u32string out;
    // Code points never outnumber UTF-16 units, so this reserve is enough.
    out.reserve(text.size());
    AppendFolded(text, out);
    return out;
}

bool EqualIgnoringCase(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (FoldCodePoint(NextCodePoint(a, i)) != FoldCodePoint(NextCodePoint(b, j))) return false;
    // Both texts must be used up, so "ab" against "abc" is not equal.
    return i == a.size() && j == b.size();
}
