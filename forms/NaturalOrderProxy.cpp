#include "forms/NaturalOrderProxy.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemModel>
#include <algorithm>
#include <numeric>

namespace {

// A folder whose reading brings nothing and never says it ended is taken
// as read after this long.
constexpr int QuietMs = 300;
// A reading that never says it ended is taken as ended after this long
// without new entries (the reading thread hands them over about once a
// second).
constexpr int StalledMs = 10000;
// The file system model's last sort of a folder it has read comes at once;
// a folder read without one is sorted after this long.
constexpr int LastSortMs = 50;
// Keys made in one turn of the event loop: about ten milliseconds' work,
// which keeps up with a fast reading.
constexpr size_t KeysPerTurn = 4000;

// The file system model's columns.
enum Column { Name, Size, Type, Date };

template <typename T> int threeWay(const T& left, const T& right) {
    return left < right ? -1 : right < left ? 1 : 0;
}

} // namespace

NaturalOrderProxy::NaturalOrderProxy(QObject* parent)
    : QSortFilterProxyModel(parent), collator_(QLocale(QLocale::Ukrainian, QLocale::Ukraine)) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // New entries are added at the end rather than each put in its place (a
    // batch of thousands would be placed one by one); the file system model
    // reorders after every change it takes in, and the whole order is made
    // again then.
    setDynamicSortFilter(false);
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &NaturalOrderProxy::read);
    sorter_.setSingleShot(true);
    sorter_.setInterval(0);
    connect(&sorter_, &QTimer::timeout, this, &NaturalOrderProxy::sortRead);
    keyMaker_.setInterval(0);
    connect(&keyMaker_, &QTimer::timeout, this, [this] { makeKeys(KeysPerTurn); });
}

void NaturalOrderProxy::setSourceModel(QAbstractItemModel* source) {
    if (files_) disconnect(files_, nullptr, this, nullptr);
    entries_.clear();
    waiting_.clear();
    files_ = qobject_cast<QFileSystemModel*>(source);
    Q_ASSERT(files_ || !source);
    // Before the base class hears of a new order of the file system model
    // (and sorts again): entries it shows or hides on a change of filters
    // come without a word, so the keys are checked against the names then.
    if (files_)
        connect(files_, &QAbstractItemModel::layoutChanged, this, [this] {
            if (files_->rowCount(files_->index(files_->rootPath())) != shownRows_) refresh();
            if (!reading_) rank();
        });
    QSortFilterProxyModel::setSourceModel(files_);
    if (!files_) return;
    connect(files_, &QAbstractItemModel::rowsInserted, this, &NaturalOrderProxy::learn);
    connect(files_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &NaturalOrderProxy::forget);
    connect(files_, &QAbstractItemModel::rowsRemoved, this, &NaturalOrderProxy::countRows);
    connect(files_, &QAbstractItemModel::modelReset, this, [this] {
        entries_.clear();
        waiting_.clear();
        countRows();
    });
    connect(files_, &QFileSystemModel::rootPathChanged, this, &NaturalOrderProxy::reading);
    // The file system model sorts the shown folder again, all of it, after
    // each batch it takes in. Told to sort by no column (-1), it finds every
    // two entries equal, and those sorts cost next to nothing.
    files_->sort(-1);
    // The file system model sorts once more after it took in the last
    // batch; the order is made after that sort, or soon if none comes.
    connect(files_, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
        if (!reading_ || QDir(folder) != QDir(files_->rootPath())) return;
        readDone_ = true;
        quiet_.start(LastSortMs);
    });
    connect(files_, &QAbstractItemModel::layoutChanged, this, [this] {
        if (readDone_) quiet_.start(0); // sorts in a turn of its own
    });
    reading(); // the folder the dialog shows already
}

void NaturalOrderProxy::sort(int column, Qt::SortOrder order) {
    column_ = column;
    order_ = order;
    // While a folder is read, the file system model's order, either way.
    if (!reading_) rank();
    QSortFilterProxyModel::sort(reading_ ? -1 : column, order);
}

// A folder shown for the first time is read; one read before (and re-read)
// keeps its order, and what changes is put in place as it comes.
void NaturalOrderProxy::reading() {
    countRows();
    if (shownRows_ > 0) {
        read();
        return;
    }
    reading_ = true;
    readDone_ = false;
    QSortFilterProxyModel::sort(-1, order_);
    quiet_.start(QuietMs);
}

void NaturalOrderProxy::read() {
    if (!reading_) return;
    reading_ = readDone_ = ranked_ = false;
    quiet_.stop();
    sorter_.start();
}

// A read folder is sorted in steps, each in a turn of the event loop of its
// own: the keys still to be made, a few at a time; the ranks; the sort.
void NaturalOrderProxy::sortRead() {
    if (reading_) return;
    if (!waiting_.empty()) {
        makeKeys(KeysPerTurn);
    } else if (!ranked_) {
        rank();
        ranked_ = true;
    } else {
        QSortFilterProxyModel::sort(column_, order_);
        return;
    }
    sorter_.start();
}

void NaturalOrderProxy::countRows() {
    shownRows_ = files_->rowCount(files_->index(files_->rootPath()));
}

// Entries as they come in: their names now, their keys a few at a time in
// turns of the event loop of their own, so that the sort after the reading
// has them all.
void NaturalOrderProxy::learn(const QModelIndex& parent, int first, int last) {
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = files_->index(row, Name, parent);
        waiting_.push_back(
            {index.internalPointer(), files_->fileName(index), files_->isDir(index)});
    }
    if (!waiting_.empty()) keyMaker_.start();
    countRows();
    if (reading_ && !readDone_) quiet_.start(StalledMs);
}

// In the order the entries came in: an entry that came in later, in the place
// of one dropped, has the last word.
void NaturalOrderProxy::makeKeys(size_t count) {
    for (; count > 0 && !waiting_.empty(); --count) {
        Waiting& next = waiting_.front();
        entries_.insert_or_assign(next.node, makeEntry(next.name, next.folder));
        waiting_.pop_front();
    }
    if (waiting_.empty()) keyMaker_.stop();
}

void NaturalOrderProxy::forget(const QModelIndex& parent, int first, int last) {
    for (int row = first; row <= last; ++row)
        entries_.erase(files_->index(row, Name, parent).internalPointer());
}

// The shown folder's keys, checked against its names.
void NaturalOrderProxy::refresh() {
    const QModelIndex folder = files_->index(files_->rootPath());
    const int rows = files_->rowCount(folder);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = files_->index(row, Name, folder);
        const auto found = entries_.find(index.internalPointer());
        if (found == entries_.end() || found->second.name != files_->fileName(index))
            remember(index);
    }
    shownRows_ = rows;
}

// The shown folder's entries by name, folders first, as ranks by the file
// system model's present rows: sorting by name then compares two numbers.
void NaturalOrderProxy::rank() {
    const QModelIndex folder = files_->index(files_->rootPath());
    const int rows = files_->rowCount(folder);
    std::vector<const Entry*> shown(rows);
    rowNodes_.resize(rows);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = files_->index(row, Name, folder);
        rowNodes_[row] = index.internalPointer();
        shown[row] = &entry(index);
    }
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int left, int right) { return byName(*shown[left], *shown[right]) < 0; });
    rowRanks_.resize(rows);
    for (int i = 0; i < rows; ++i)
        rowRanks_[order[i]] = i;
}

const NaturalOrderProxy::Entry& NaturalOrderProxy::entry(const QModelIndex& source) const {
    const auto found = entries_.find(source.internalPointer());
    return found != entries_.end() ? found->second : remember(source);
}

const NaturalOrderProxy::Entry& NaturalOrderProxy::remember(const QModelIndex& source) const {
    return entries_
        .insert_or_assign(source.internalPointer(),
                          makeEntry(files_->fileName(source), files_->isDir(source)))
        .first->second;
}

NaturalOrderProxy::Entry NaturalOrderProxy::makeEntry(const QString& name, bool folder) const {
    return Entry{name, collator_.sortKey(name), folder};
}

int NaturalOrderProxy::compareTypes(const QModelIndex& left, const QModelIndex& right) const {
    auto key = [this](const QString& type) {
        auto found = typeKeys_.constFind(type);
        if (found == typeKeys_.cend()) found = typeKeys_.insert(type, collator_.sortKey(type));
        return *found;
    };
    return key(files_->type(left)).compare(key(files_->type(right)));
}

// Folders first; then by name, in the collator's order, and names that
// differ in letter case alone in one order.
int NaturalOrderProxy::byName(const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder ? -1 : 1;
    const int order = a.key.compare(b.key);
    return order != 0 ? order : a.name.compare(b.name);
}

// Folders first; then by the column's value, and by name.
bool NaturalOrderProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const size_t l = left.row(), r = right.row();
    if (left.column() == Name && l < rowNodes_.size() && r < rowNodes_.size() &&
        rowNodes_[l] == left.internalPointer() && rowNodes_[r] == right.internalPointer())
        return rowRanks_[l] < rowRanks_[r];
    const Entry& a = entry(left);
    const Entry& b = entry(right);
    if (a.folder != b.folder) return a.folder;
    int order = 0;
    switch (left.column()) {
    case Size:
        order = threeWay(files_->size(left), files_->size(right));
        break;
    case Type:
        order = compareTypes(left, right);
        break;
    case Date:
        order = threeWay(files_->lastModified(left), files_->lastModified(right));
        break;
    default:
        break;
    }
    return (order != 0 ? order : byName(a, b)) < 0;
}
