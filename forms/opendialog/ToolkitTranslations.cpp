// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

ToolkitTranslations::ToolkitTranslations() {
    // The system locale, as LC_ALL, LC_MESSAGES and LANG give it; its first
    // language with a translation is taken, none for English.
    if (translator_.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installed_ = QCoreApplication::installTranslator(&translator_);
}

ToolkitTranslations::~ToolkitTranslations() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
}
