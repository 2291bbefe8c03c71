// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/TypedPattern.h"

#include "forms/files/Wildcard.h"
#include "forms/files/WorkingFolder.h"

#include <QAbstractProxyModel>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>

namespace {
// This is null when the dialog has no proxy model or its source is not a file system model; the
// caller then leaves the view alone.
QFileSystemModel* filesOf(const QFileDialog& dialog) {
    const QAbstractProxyModel* proxy = dialog.proxyModel();
    return qobject_cast<QFileSystemModel*>(proxy ? proxy->sourceModel() : nullptr);
}
} // namespace

QStringList ViewPatterns(const QString& typedName) {
    QStringList patterns;
    // Empty parts are skipped: "*.wav; ;*.mp3" gives "*.wav" and "*.mp3".
    for (const QString& part : typedName.split(u';')) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) continue;
        QString written;
        // Each bracket becomes a one-character set so that it matches only itself: "a[1].wav"
        // becomes "a[[]1[]].wav".
        for (const QChar c : pattern) {
            if (c == u'[')
                written += QLatin1String("[[]");
            else if (c == u']')
                written += QLatin1String("[]]");
            else
                written += c;
        }
        patterns << written;
    }
    return patterns;
}

bool FilterViewByTypedPattern(QFileDialog& dialog, const QString& typedPath) {
    const qsizetype cut = typedPath.lastIndexOf(u'/');
    const QString name = typedPath.mid(cut + 1);
    const QString folder = cut == 0 ? QStringLiteral("/") : typedPath.left(cut);
    if (cut < 0 || !ContainsWildcard(name) || ContainsWildcard(folder)) return false;
    const QStringList patterns = ViewPatterns(name);
    QFileSystemModel* files = filesOf(dialog);
    // A file whose name holds "*" or "?" is a name, not a pattern.
    if (patterns.isEmpty() || !files || !FolderExists(folder) || FileExists(typedPath))
        return false;
    // The cleaned absolute path is compared with the shown folder, so setDirectory runs only when
    // the folder really changes.
    const QString shown = QDir::cleanPath(QDir(folder).absolutePath());
    if (shown != dialog.directory().absolutePath()) dialog.setDirectory(shown);
    // The filter is set on the model and not through the dialog's own name filters, so the file
    // types list keeps its entries.
    files->setNameFilters(patterns);
    return true;
}
