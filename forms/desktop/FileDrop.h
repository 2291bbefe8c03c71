// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files dragged onto a window from the desktop (a text/uri-list). A drag is
// welcome when its first item names a local file that is not a folder; any
// other (a folder, a web address, text) is refused, and the pointer shows
// that nothing can be dropped. The receiver is told after the drop is done,
// so that the dragging program is not kept waiting for what it sets off.

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

class FileDrop : public QObject {
public:
    using Receiver = std::function<void(const QStringList& files)>;
    // Lives as long as the window.
    FileDrop(QWidget* window, Receiver receiver);

    // The local files a drag carries, in its order; empty when it is refused.
    static QStringList Files(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Receiver receiver_;
};
