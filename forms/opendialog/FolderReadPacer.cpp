#include "forms/opendialog/FolderReadPacer.h"

#include <QFileSystemModel>
#include <algorithm>

namespace {

// Entries handed to the model in one turn of the event loop: a few
// milliseconds' work for the model and the views.
constexpr qsizetype EntriesPerTurn = 3000;
// A sort that waits for a reading runs after this long all the same.
constexpr int LongestSortWaitMs = 3000;

// The object whose signal the given object is handling now (QObject::sender
// of another object).
struct SenderOf : QObject {
    static QObject* Of(const QObject* receiver) { return (receiver->*(&SenderOf::sender))(); }
};

QMetaMethod methodNamed(const QObject* object, const char* name) {
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i)
        if (meta->method(i).name() == name) return meta->method(i);
    return {};
}

} // namespace

FolderReadPacer::FolderReadPacer(QFileSystemModel* files) : QObject(files), files_(files) {
    stepper_.setInterval(0);
    connect(&stepper_, &QTimer::timeout, this, &FolderReadPacer::step);
    sortGuard_.setSingleShot(true);
    sortGuard_.setInterval(LongestSortWaitMs);
    connect(&sortGuard_, &QTimer::timeout, this, [this] {
        if (sortWaiting_) sortNow(true);
    });
    watchForSenders();
    connect(files_, &QAbstractItemModel::rowsInserted, this, &FolderReadPacer::noteShown);
    // The folders of the path the model shows already.
    for (QModelIndex entry = files_->index(files_->rootPath()); entry.isValid();
         entry = entry.parent())
        given_[files_->filePath(entry.parent())].insert(files_->fileName(entry));
}

void FolderReadPacer::noteShown(const QModelIndex& parent, int first, int last) {
    if (handing_) return;
    QSet<QString>& names = given_[files_->filePath(parent)];
    for (int row = first; row <= last; ++row)
        names.insert(files_->fileName(files_->index(row, 0, parent)));
}

// The model takes in the reading thread's first batch (a hundred entries at
// most) and sorts after it through its own slots: the thread and the sort
// timer are the senders then.
void FolderReadPacer::watchForSenders() {
    changeWatch_ = connect(files_, &QAbstractItemModel::rowsInserted, this, [this] {
        QObject* sender = SenderOf::Of(files_);
        if (!sender || !sender->inherits("QFileInfoGatherer")) return;
        disconnect(changeWatch_);
        takeReader(sender);
    });
    sortWatch_ = connect(files_, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        auto* timer = qobject_cast<QTimer*>(SenderOf::Of(files_));
        if (!timer) return;
        disconnect(sortWatch_);
        takeSortTimer(timer);
    });
}

// Each of the thread's signals is moved from the model to the pacer, or, if
// one cannot be, all are left as they were.
void FolderReadPacer::takeReader(QObject* reader) {
    struct Route {
        QMetaMethod signal, theirs, mine;
    };
    const Route routes[] = {
        {methodNamed(reader, "updates"), methodNamed(files_, "_q_fileSystemChanged"),
         methodNamed(this, "takeUpdates")},
        {methodNamed(reader, "newListOfFiles"), methodNamed(files_, "_q_directoryChanged"),
         methodNamed(this, "takeList")},
        {methodNamed(reader, "directoryLoaded"), methodNamed(files_, "directoryLoaded"),
         methodNamed(this, "takeLoaded")},
    };
    size_t moved = 0;
    for (const Route& route : routes) {
        if (!route.signal.isValid() || !route.theirs.isValid() || !route.mine.isValid() ||
            route.theirs.parameterTypes() != route.mine.parameterTypes() ||
            !disconnect(reader, route.signal, files_, route.theirs))
            break;
        if (!connect(reader, route.signal, this, route.mine)) {
            connect(reader, route.signal, files_, route.theirs);
            break;
        }
        ++moved;
    }
    if (moved < std::size(routes)) {
        for (size_t i = 0; i < moved; ++i) {
            disconnect(reader, routes[i].signal, this, routes[i].mine);
            connect(reader, routes[i].signal, files_, routes[i].theirs);
        }
        disconnect(files_, &QAbstractItemModel::rowsInserted, this, &FolderReadPacer::noteShown);
        given_.clear();
        return;
    }
    changed_ = routes[0].theirs;
    listed_ = routes[1].theirs;
    reader_ = reader;
}

void FolderReadPacer::takeSortTimer(QTimer* timer) {
    const QMetaMethod sort = methodNamed(files_, "_q_performDelayedSort");
    if (!sort.isValid() || sort.parameterCount() != 0 ||
        !disconnect(timer, QMetaMethod::fromSignal(&QTimer::timeout), files_, sort))
        return;
    sort_ = sort;
    sortedWith_ = filters(); // the sort under way
    connect(timer, &QTimer::timeout, this, &FolderReadPacer::sortLater);
}

FolderReadPacer::Filters FolderReadPacer::filters() const {
    return {files_->filter(), files_->nameFilters(), files_->nameFilterDisables()};
}

void FolderReadPacer::takeUpdates(const QString& folder,
                                  const QList<QPair<QString, QFileInfo>>& updates) {
    open_[folder] += updates.size();
    push({Updates, folder, updates, 0, {}});
}

void FolderReadPacer::takeList(const QString& folder, const QStringList& names) {
    push({List, folder, {}, 0, names});
}

void FolderReadPacer::takeLoaded(const QString& folder) {
    push({Loaded, folder, {}, 0, {}});
}

// What comes while nothing waits is handed over at once (as the model would
// have taken it); what comes behind waiting work waits its turn.
void FolderReadPacer::push(Item item) {
    queue_.push_back(std::move(item));
    if (queue_.size() == 1 && !stepper_.isActive()) step();
    if (!queue_.empty()) stepper_.start();
}

// A large folder is being read, or work waits: a small folder's reading is
// sorted as it comes, as the model does.
bool FolderReadPacer::reading() const {
    return !queue_.empty() || std::any_of(open_.cbegin(), open_.cend(),
                                          [](qsizetype n) { return n > EntriesPerTurn; });
}

// The model's sorts wait while a large folder is read: each sorts the whole
// folder and makes the views lay it out again.
void FolderReadPacer::sortLater() {
    if (!reading()) return sortNow(largeHanded_);
    if (!sortWaiting_) sortGuard_.start();
    sortWaiting_ = true;
}

// The model is told to sort by no column (the dialog's view orders the
// entries), so its sort does one thing of use: it shows and hides entries
// anew by its filters. Entries that come in are checked against the filters
// as they come; a sort that waited for a reading is left out unless the
// filters changed since the last one.
void FolderReadPacer::sortNow(bool waited) {
    sortWaiting_ = largeHanded_ = false;
    sortGuard_.stop();
    if (waited && sortedWith_ == filters()) return;
    sort_.invoke(files_, Qt::DirectConnection);
    sortedWith_ = filters();
}

void FolderReadPacer::handOver(const QString& folder,
                               const QList<QPair<QString, QFileInfo>>& updates) {
    QSet<QString>& names = given_[folder];
    for (const auto& update : updates)
        names.insert(update.first);
    // The model asks for a sort after this; it counts as one that waited.
    if (reading()) largeHanded_ = true;
    handing_ = true;
    changed_.invoke(files_, Qt::DirectConnection, Q_ARG(QString, folder),
                    QArgument<QList<QPair<QString, QFileInfo>>>(
                        changed_.parameterTypes().at(1).constData(), updates));
    handing_ = false;
}

// The model drops the entries of the folder that the list lacks; when it was
// given no such entry, there is nothing to drop.
void FolderReadPacer::handOverList(const QString& folder, const QStringList& names) {
    const auto given = given_.find(folder);
    if (given != given_.end()) {
        // The list's names are unique: all given ones are in it when it
        // holds as many of them as were given.
        const auto kept = std::count_if(names.cbegin(), names.cend(),
                                        [&](const QString& name) { return given->contains(name); });
        if (kept == given->size()) return;
        *given = QSet<QString>(names.cbegin(), names.cend());
    }
    listed_.invoke(files_, Qt::DirectConnection, Q_ARG(QString, folder), Q_ARG(QStringList, names));
}

// One piece of work a turn, in the order it came.
void FolderReadPacer::step() {
    if (queue_.empty()) {
        stepper_.stop();
        if (sortWaiting_ && !reading()) sortNow(true);
        return;
    }
    Item& item = queue_.front();
    const QString folder = item.folder;
    switch (item.kind) {
    case Updates: {
        const qsizetype count = std::min(EntriesPerTurn, item.updates.size() - item.next);
        const QList<QPair<QString, QFileInfo>> chunk = item.updates.mid(item.next, count);
        item.next += count;
        if (item.next >= item.updates.size()) queue_.pop_front();
        handOver(folder, chunk);
        break;
    }
    case List: {
        const QStringList names = std::move(item.names);
        queue_.pop_front();
        handOverList(folder, names);
        break;
    }
    case Loaded:
        queue_.pop_front();
        open_.remove(folder);
        emit files_->directoryLoaded(folder);
        break;
    }
    if (queue_.empty() && !sortWaiting_) stepper_.stop();
}
