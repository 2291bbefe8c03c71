// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/ToolkitSettings.h"

#include <QSettings>

namespace {
// Both succeed without touching the device, so a QSettings of this format starts empty and its
// saves write nothing.
bool readNothing(QIODevice&, QSettings::SettingsMap&) {
    return true;
}
bool storeNothing(QIODevice&, const QSettings::SettingsMap&) {
    return true;
}
} // namespace

void KeepToolkitSettingsInMemory() {
    const QSettings::Format none =
        QSettings::registerFormat(QStringLiteral("none"), readNothing, storeNothing);
    const QString nowhere = QStringLiteral("/dev/null");
    // Every format and scope is pointed at the device, so a QSettings given an explicit format
    // also has nowhere to write.
    for (const QSettings::Format format : {none, QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
    // A QSettings made without a format argument gets the empty one.
    QSettings::setDefaultFormat(none);
}
