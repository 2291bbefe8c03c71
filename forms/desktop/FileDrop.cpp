// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/desktop/FileDrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

FileDrop::FileDrop(QWidget* window, Receiver receiver)
    : QObject(window), receiver_(std::move(receiver)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

QStringList FileDrop::Files(const QMimeData* data) {
    QStringList files;
    if (!data->hasUrls()) return files;
    // Items are taken in order: one that is not an existing local non-folder file refuses the
    // whole drag only while no file has been kept, and is skipped after one has. For example
    // [a.txt, a web address, b.txt] gives [a.txt, b.txt], while [folder, a.txt] gives an empty
    // list.
    for (const QUrl& url : data->urls()) {
        const QFileInfo file(url.toLocalFile());
        if (url.isLocalFile() && file.exists() && !file.isDir())
            files << file.absoluteFilePath();
        else if (files.isEmpty())
            return {}; // the first item decides
    }
    return files;
}

// The same check answers drag enter, move and drop, so the refusal the pointer shows and the final
// drop agree; returning true in every case keeps these events from the window's own handlers.
bool FileDrop::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = Files(drop->mimeData());
        // Copied, never moved: the file stays where it is.
        if (files.isEmpty() || !(drop->possibleActions() & Qt::CopyAction)) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop)
            QTimer::singleShot(0, this, [this, files] { receiver_(files); });
        return true;
    }
    default:
        return false;
    }
}
