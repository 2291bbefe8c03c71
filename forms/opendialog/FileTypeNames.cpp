// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/FileTypeNames.h"

#include <QCoreApplication>

namespace {
QString translatedType(const char* word, const char* disambiguation) {
    const QString now =
        QCoreApplication::translate("QAbstractFileIconProvider", word, disambiguation);
    // An unchanged text means the newer context lacks the word. The older context is then asked by
    // the word alone, without the disambiguation.
    if (now != QLatin1String(word)) return now;
    return QCoreApplication::translate("QFileDialog", word);
}
} // namespace

QString FolderTypeName() {
    return translatedType("Folder", "All other platforms");
}

QString DriveTypeName() {
    return translatedType("Drive", nullptr);
}
