// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/menus/MenuAccessKeys.h"

namespace {
// Compares through QString's case-insensitive comparison, so 'a' and 'A' count as the same
// character, and so do the two cases of any letter Qt knows, not only the Latin ones.
bool sameLetter(QChar a, QChar b) {
    return QString(a).compare(QString(b), Qt::CaseInsensitive) == 0;
}

// Only ASCII A to Z, a to z and 0 to 9 qualify, so accented and non-Latin letters are never given
// as keys automatically.
bool isLatinLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}
} // namespace

QChar AccessKeyOf(const QString& caption) {
    // Stops one short of the end: a trailing "&" marks nothing. For "R&&&D", the first "&" pairs
    // with the second and is skipped, then the third marks 'D', which is returned.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
        ++i; // "&&": a plain "&"
    }
    return {};
}

QString CaptionText(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An "&" followed by any character is dropped and that character kept, so "&&" shows as
        // "&"; a lone "&" at the very end stays.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        text += caption[i];
    }
    return text;
}

QStringList WithAccessKeys(const QStringList& captions) {
    QStringList out;
    QString taken;
    for (const QString& caption : captions) {
        QString withKey = caption;
        QChar key = AccessKeyOf(caption);
        // Captions that already carry a key keep it unchanged. For ["Open", "Options"], the first
        // becomes "&Open" and takes 'O', so the second becomes "O&ptions".
        if (key.isNull() && caption != QLatin1String("-")) {
            for (qsizetype i = 0; i < caption.size(); ++i) {
                const QChar c = caption[i].toUpper();
                // Upper-cased before the check, matching the upper-case keys that AccessKeyOf
                // returns, so `taken` holds upper case only.
                if (isLatinLetterOrDigit(c) && !taken.contains(c)) {
                    withKey.insert(i, QLatin1Char('&'));
                    key = c;
                    break;
                }
            }
        }
        if (!key.isNull()) taken += key;
        out << withKey;
    }
    return out;
}

std::vector<int> ItemsForCharacter(const QStringList& captions, QChar typed) {
    std::vector<int> byKey, byFirst;
    for (int i = 0; i < captions.size(); ++i) {
        const QChar key = AccessKeyOf(captions[i]);
        if (!key.isNull()) {
            if (sameLetter(key, typed)) byKey.push_back(i);
        } else if (const QString text = CaptionText(captions[i]);
                   !text.isEmpty() && sameLetter(text.front(), typed)) {
            byFirst.push_back(i);
        }
    }
    // Marked keys win: for "&Copy" and "Cut", typing 'c' gives only item 0. First letters count
    // only when no item has the typed key.
    return byKey.empty() ? byFirst : byKey;
}
