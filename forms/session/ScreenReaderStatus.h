// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a screen reader runs, as the desktop tells it: the accessibility
// bus launcher's status (the property ScreenReaderEnabled of org.a11y.Status,
// at /org/a11y/bus under the name org.a11y.Bus on the session bus), followed
// as it changes and handed to the application object
// (TApplication::SetScreenReaderRuns), from which the controls read it. The
// launcher is only asked when it already runs: the program never starts it.
// Without a session bus, or without the launcher, no screen reader runs.
// The toolkit tells only whether any assistive technology listens
// (QAccessible::isActive: a magnifier or a test tool as well), not this.

#include <QObject>
#include <QStringList>
#include <QVariantMap>

class ScreenReaderStatus : public QObject {
    Q_OBJECT

public:
    // Starts following the status, for the rest of the run; nothing without
    // a session bus.
    static void Start();
    ~ScreenReaderStatus() override;

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    explicit ScreenReaderStatus(QString address);
    void ask();
    static void tell(bool runs);

    QString connectionName_;
};
