// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/OpenFileDialog.h"

#include "forms/desktop/WindowFrame.h"
#include "forms/desktop/X11Window.h"
#include "forms/files/ExistingSpelling.h"
#include "forms/files/FileNameBytes.h"
#include "forms/files/FileStatus.h"
#include "forms/opendialog/DetailColumns.h"
#include "forms/opendialog/FileTypeNames.h"
#include "forms/opendialog/NaturalOrderProxy.h"
#include "forms/opendialog/TypedPattern.h"

#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr QSize PreferredSize{640, 420};

// Icons and type names without a MIME lookup per file: Qt's own provider
// looks up every file's type on the window's thread while a folder loads,
// which in a folder of 100,000 files holds the window for seconds. A file's
// type is its extension.
class QuickIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override {
        return icon(info.isDir() ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return info.isRoot() ? DriveTypeName() : FolderTypeName();
        if (!info.isFile() || info.suffix().isEmpty()) return QFileIconProvider::type(info);
        return info.suffix().toUpper();
    }
};

QAbstractFileIconProvider* quickIcons() {
    static QuickIconProvider provider;
    return &provider;
}

// Places: the computer, home, the usual folders of the user's desktop that
// exist, the root, and mounted volumes.
QList<QUrl> places() {
    QList<QUrl> urls{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())};
    auto add = [&](const QString& path) {
        const QUrl url = QUrl::fromLocalFile(path);
        if (!path.isEmpty() && QFileInfo(path).isDir() && !urls.contains(url)) urls << url;
    };
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::MusicLocation,
                                QStandardPaths::MoviesLocation, QStandardPaths::DownloadLocation})
        add(QStandardPaths::writableLocation(location));
    add(QStringLiteral("/"));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/")) ||
            root.startsWith(QLatin1String("/run/media/")))
            add(root);
    }
    return urls;
}

// F5, and the desktop's own keys for reloading.
QList<QKeySequence> refreshKeys() {
    QList<QKeySequence> keys{QKeySequence(Qt::Key_F5)};
    for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Refresh))
        if (!keys.contains(key)) keys << key;
    return keys;
}

// Qt's own words for its own messages, in the desktop's language.
QString qtText(const char* text) {
    return QCoreApplication::translate("QFileDialog", text);
}

} // namespace

bool AnswerFits(const QString& folder, const QStringList& paths) {
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    qsizetype length = folder.size() + 1 + 1; // the folder, its NUL, the final NUL
    for (const QString& path : paths)
        length += (path.startsWith(prefix) ? path.size() - prefix.size() : path.size()) + 1;
    return length <= MaxOpenDialogAnswer;
}

QPoint ThirdDownPlace(const QRect& available, const QSize& outer) {
    return CentredIn(available, outer, 3);
}

OpenFileDialog::OpenFileDialog(QWidget* parent) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);

    setObjectName(QStringLiteral("OpenDialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Any file: typed names that do not exist are answered; several may
    // still be selected (SetMultiSelect).
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::HideNameFilterDetails);
    // For opening only: no new folders, renaming or deleting from here (the
    // program writes nothing). This also spares asking the file system, on
    // the window's thread, whether each entry shown may be written.
    setOption(QFileDialog::ReadOnly);
    setProxyModel(new NaturalOrderProxy(this));
    findParts();
    auto* refresh = new QShortcut(this);
    refresh->setKeys(refreshKeys());
    connect(refresh, &QShortcut::activated, this, &OpenFileDialog::Refresh);
    setIconProvider(quickIcons());
    setSidebarUrls(places());
    const QRect available = ActiveScreen()->availableGeometry();
    resize(PreferredSize.boundedTo(available.size()));

    if (nameBox_) {
        // A selection of many files is written into the name box; the
        // answer's limit, not the box's default length, bounds it.
        nameBox_->setMaxLength(std::numeric_limits<int>::max());
        // Which came last, the user's typing or the user's selection.
        connect(nameBox_, &QLineEdit::textEdited, this, [this] { selectedLast_ = false; });
    }
    // What the completion list offers belongs to the folder it was typed in:
    // it closes whenever the dialog shows another folder, by any road.
    connect(qobject_cast<QFileSystemModel*>(proxyModel()->sourceModel()),
            &QFileSystemModel::rootPathChanged, this, [this] { hideCompletion(); });
    if (list_ && tree_) {
        // Rows of one height: the views then lay out a folder of 100,000
        // entries without asking each entry for its size.
        list_->setUniformItemSizes(true);
        tree_->setUniformRowHeights(true);
        // Qt selects what is typed, too; only a selection made in the views
        // counts here: a click, or keys while a view has the focus.
        connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (list_->hasFocus() || tree_->hasFocus()) selectedLast_ = true;
        });
        for (QAbstractItemView* view : views())
            connect(view, &QAbstractItemView::pressed, this, [this] { selectedLast_ = true; });
    }
}

// Qt's dialog documents no names for its parts; they are found by what they
// show: the two views show the dialog's model, the name box completes from
// it. A part not found is left as Qt made it.
void OpenFileDialog::findParts() {
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        if (view->model() != proxyModel()) continue;
        if (auto* tree = qobject_cast<QTreeView*>(view))
            tree_ = tree;
        else if (auto* list = qobject_cast<QListView*>(view))
            list_ = list;
    }
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (edit->completer() && edit->completer()->model() == proxyModel()) nameBox_ = edit;
}

std::vector<QAbstractItemView*> OpenFileDialog::views() const {
    std::vector<QAbstractItemView*> found;
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(list_), static_cast<QAbstractItemView*>(tree_)})
        if (view) found.push_back(view);
    return found;
}

OpenFileDialog::~OpenFileDialog() = default;

// The file system model reads a folder again when it is made the root once
// more after being left. The folder is left for the computer's top without a
// word, so that the dialog neither shows nor records that move.
void OpenFileDialog::Refresh() {
    auto* files = qobject_cast<QFileSystemModel*>(proxyModel()->sourceModel());
    const QString folder = files->rootPath();
    {
        const QSignalBlocker quiet(files);
        files->setRootPath(QString());
    }
    files->setRootPath(folder);
}

void OpenFileDialog::SetMultiSelect(bool on) {
    const auto mode =
        on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    for (QAbstractItemView* view : views())
        view->setSelectionMode(mode);
}

void OpenFileDialog::StartWith(const QString& fileName, const QString& initialDir) {
    QString box = fileName;
    QString start;
    const qsizetype cut = fileName.lastIndexOf(u'/');
    if (cut >= 0) {
        const QString folder = cut == 0 ? QStringLiteral("/") : fileName.left(cut);
        if (IsFolderPath(folder)) {
            start = QDir(folder).absolutePath();
            box = fileName.mid(cut + 1);
        }
    }
    if (start.isEmpty() && !initialDir.isEmpty() && IsFolderPath(initialDir))
        start = QDir(initialDir).absolutePath();
    if (start.isEmpty()) start = QDir::currentPath();
    setDirectory(start);
    if (nameBox_) nameBox_->setText(DisplayFileName(box));
}

void OpenFileDialog::enterFolder(const QString& folder) {
    setDirectory(folder);
    if (nameBox_) nameBox_->clear();
    selectedLast_ = false;
}

// The names in the name box, in its order: several are each written in
// double quotes ("a.mp3" "b.mp3"), any other text is one name. A name is
// joined to the shown folder unless it is a full path; "~" is the home folder.
QStringList OpenFileDialog::typedPaths() const {
    if (!nameBox_) return selectedFiles();
    const QString text = nameBox_->text();
    QStringList names;
    if (text.contains(u'"')) {
        const QStringList tokens = text.split(u'"');
        for (qsizetype i = 1; i < tokens.size(); i += 2)
            names << tokens[i];
    } else {
        names << text;
    }
    QStringList paths;
    const QDir folder = directory();
    for (QString name : names) {
        if (name.isEmpty()) continue;
        if (name == u'~' || name.startsWith(QLatin1String("~/")))
            name.replace(0, 1, QDir::homePath());
        QString path = folder.absoluteFilePath(name);
        if (!defaultSuffix().isEmpty() && !QFileInfo(name).fileName().contains(u'.') &&
            !IsFolderPath(path))
            path += u'.' + defaultSuffix();
        paths << path;
    }
    return paths;
}

// Open (or Enter, or a double click on a file) answers the names in the name
// box, which Qt fills with the files selected in the view. When the user's
// last act was selecting folders in the view (Qt leaves the name box as it
// was then), Open enters the folder instead, and so does a typed folder.
void OpenFileDialog::accept() {
    // ".." goes up, as Qt's dialog does.
    if (nameBox_ && nameBox_->text() == QLatin1String("..")) return QFileDialog::accept();
    // A typed pattern filters the view, and the dialog stays.
    if (const QStringList typed = typedPaths(); nameBox_ && !selectedLast_ && typed.size() == 1 &&
                                                FilterViewByTypedPattern(*this, typed.first()))
        return nameBox_->selectAll();
    QStringList files, folders;
    const QModelIndexList selected = shownSelection();
    if (selectedLast_ && !selected.isEmpty()) {
        for (const QModelIndex& index : selected) {
            const QString path = index.data(QFileSystemModel::FilePathRole).toString();
            if (IsFolderPath(path)) folders << path;
        }
        if (folders.size() == selected.size()) return enterFolder(folders.first());
        folders.clear();
    }
    for (const QString& typed : typedPaths()) {
        const QString path = ExistingSpelling(typed);
        (IsFolderPath(path) ? folders : files) << path;
    }
    if (files.isEmpty()) {
        if (!folders.isEmpty()) enterFolder(folders.first());
        return;
    }
    for (const QString& path : files) {
        const QFileInfo info(path);
        if (pathMustExist_ && !IsFolderPath(info.path())) {
            QMessageBox::warning(
                this, windowTitle(),
                qtText("%1\nDirectory not found.\nPlease verify the correct directory name was "
                       "given.")
                    .arg(DisplayFileName(info.path())));
            return;
        }
        if (fileMustExist_ && !PathExists(path)) {
            QMessageBox::warning(
                this, windowTitle(),
                qtText("%1\nFile not found.\nPlease verify the correct file name was given.")
                    .arg(DisplayFileName(info.fileName())));
            return;
        }
    }
    if (!AnswerFits(directory().absolutePath(), files)) {
        reject();
        return;
    }
    answer_ = files;
    QDialog::accept();
}

QModelIndexList OpenFileDialog::shownSelection() const {
    const QAbstractItemView* view = viewMode() == QFileDialog::Detail
                                        ? static_cast<QAbstractItemView*>(tree_)
                                        : static_cast<QAbstractItemView*>(list_);
    return view ? view->selectionModel()->selectedRows() : QModelIndexList();
}

void OpenFileDialog::showEvent(QShowEvent* event) {
    // Moved, closed and resized as asked; never minimised.
    X11Window::AskForFrame(windowHandle(), sizable_, false, false);
    QFileDialog::showEvent(event);
    if (!sizable_) setFixedSize(size());
    // At its first size (a dialog is shown once), not after a restore.
    if (tree_ && !event->spontaneous()) FitDetailColumns(*tree_);
    if (nameBox_) {
        nameBox_->setFocus();
        nameBox_->selectAll();
    }
}

// The name box's completion list is a pop-up of its own; left up, it would
// take the next click on the player window to close itself.
void OpenFileDialog::done(int result) {
    hideCompletion();
    QFileDialog::done(result);
}

void OpenFileDialog::hideCompletion() {
    if (QCompleter* completer = nameBox_ ? nameBox_->completer() : nullptr;
        completer && completer->popup())
        completer->popup()->hide();
}

// Placed before its native window is made and shown, so that the window
// system puts the frame where asked (placing a window it has already made
// would have some window managers place its client area there instead).
void OpenFileDialog::setVisible(bool visible) {
    if (visible && !placed_) {
        placed_ = true;
        area_ = ActiveScreen()->availableGeometry();
        place();
    }
    QFileDialog::setVisible(visible);
}

void OpenFileDialog::place() {
    PlaceByFrame(this, [this](const QMargins& frame) {
        move(ThirdDownPlace(area_, size().grownBy(frame)));
    });
}
