// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (the file dialog's buttons, labels, columns and menus) in the
// desktop's language, from Qt's translations for the user's locale, while an
// object of this class lives. The program's own texts are Ukrainian whatever
// the locale and are never translated.

#include <QTranslator>

class ToolkitTranslations {
public:
    ToolkitTranslations();
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

private:
    QTranslator translator_;
    bool installed_ = false;
};
