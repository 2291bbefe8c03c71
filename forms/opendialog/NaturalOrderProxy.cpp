// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/NaturalOrderProxy.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <numeric>
#include <optional>

// Every shown row's flag goes back to -1, meaning not yet asked. fromSource holds, for each source
// row, its shown row, or -1 if no shown row maps to it. Example: toSource {2,0,1} with 3 source
// rows gives fromSource {1,2,0}.
void NaturalOrderProxy::Order::Reindex(size_t sourceRows) {
    flags.assign(toSource.size(), -1);
    fromSource.assign(sourceRows, -1);
    for (size_t shown = 0; shown < toSource.size(); ++shown)
        if (size_t(toSource[shown]) < sourceRows) fromSource[toSource[shown]] = int(shown);
}

// The keys sit behind a shared pointer so that a running job can keep them alive after the proxy
// is gone.
NaturalOrderProxy::NaturalOrderProxy(QObject* parent)
    : QAbstractProxyModel(parent), keys_(std::make_shared<CollationKeys>()) {}

// A sort still running on the worker thread holds its own snapshot and keys.
NaturalOrderProxy::~NaturalOrderProxy() = default;

// The old source's connections and orders go between the reset's begin and end. Orders hold
// indexes of the old source and must not outlive it.
void NaturalOrderProxy::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    if (files_) disconnect(files_, nullptr, this, nullptr);
    orders_.clear();
    files_ = qobject_cast<QFileSystemModel*>(source);
    // qobject_cast gives null for any other model, so files_ stays null and every method below
    // answers empty.
    Q_ASSERT(files_ || !source);
    QAbstractProxyModel::setSourceModel(files_);
    if (files_) {
        connect(files_, &QAbstractItemModel::dataChanged, this,
                &NaturalOrderProxy::dataChangedThere);
        connect(files_, &QAbstractItemModel::headerDataChanged, this,
                &QAbstractItemModel::headerDataChanged);
        connect(files_, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &NaturalOrderProxy::aboutToInsert);
        connect(files_, &QAbstractItemModel::rowsInserted, this, &NaturalOrderProxy::inserted);
        connect(files_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                &NaturalOrderProxy::aboutToRemove);
        connect(files_, &QAbstractItemModel::rowsRemoved, this, &NaturalOrderProxy::removed);
        connect(files_, &QAbstractItemModel::layoutAboutToBeChanged, this,
                &NaturalOrderProxy::aboutToRelayout);
        connect(files_, &QAbstractItemModel::layoutChanged, this, &NaturalOrderProxy::relaidOut);
        connect(files_, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { beginResetModel(); });
        // Orders are cleared before endResetModel, because their row maps and folder indexes
        // describe rows the reset dropped.
        connect(files_, &QAbstractItemModel::modelReset, this, [this] {
            orders_.clear();
            endResetModel();
        });
    }
    endResetModel();
}

// Orders by the folder in the file system model.

NaturalOrderProxy::Order* NaturalOrderProxy::find(const QModelIndex& sourceFolder) const {
    // Orders are keyed by a folder's column-0 index. A top-level order has no folder index and is
    // matched by its top flag alone.
    const QModelIndex folder =
        sourceFolder.column() > 0 ? sourceFolder.siblingAtColumn(0) : sourceFolder;
    for (const auto& order : orders_)
        if (folder.isValid() ? order->folder == folder : order->top) return order.get();
    return nullptr;
}

NaturalOrderProxy::Order& NaturalOrderProxy::orderOf(const QModelIndex& sourceFolder) const {
    // Orders are made lazily, from const methods such as index() and mapFromSource(), the first
    // time a folder is reached.
    if (Order* known = find(sourceFolder)) return *known;
    auto order = std::make_unique<Order>();
    order->top = !sourceFolder.isValid();
    if (!order->top) order->folder = sourceFolder.siblingAtColumn(0);
    // A fresh version marks what this order was built from. A job's result is applied only to an
    // order whose version is still the one the job started with.
    order->version = ++versions_;
    const int rows = files_->rowCount(sourceFolder);
    order->toSource.resize(rows);
    // The order starts as the source's own order. arrangeAtOnce then sorts a small folder now; a
    // large one keeps this order until its job ends.
    std::iota(order->toSource.begin(), order->toSource.end(), 0);
    order->Reindex(rows);
    orders_.push_back(std::move(order));
    // Each Order lives behind a unique_ptr, so its address stays fixed as orders_ grows. That
    // address is the internal pointer of every proxy index in the folder.
    Order& made = *orders_.back();
    arrangeAtOnce(made);
    return made;
}

QModelIndex NaturalOrderProxy::sourceFolder(const Order& order) {
    return order.top ? QModelIndex() : QModelIndex(order.folder);
}

// Orders of folders that left the file system model.
void NaturalOrderProxy::dropGone() {
    // The top-level order is never dropped.
    std::erase_if(orders_,
                  [](const auto& order) { return !order->top && !order->folder.isValid(); });
}

// Mapping.

QModelIndex NaturalOrderProxy::mapToSource(const QModelIndex& proxy) const {
    if (!files_ || !proxy.isValid()) return {};
    // A proxy index carries its folder's Order as its internal pointer. A row beyond toSource maps
    // to nothing.
    const auto* order = static_cast<const Order*>(proxy.internalPointer());
    if (size_t(proxy.row()) >= order->toSource.size()) return {};
    return files_->index(order->toSource[proxy.row()], proxy.column(), sourceFolder(*order));
}

QModelIndex NaturalOrderProxy::mapFromSource(const QModelIndex& source) const {
    if (!files_ || !source.isValid()) return {};
    // Mapping a source index makes its folder's order if there is none yet, sorting it at once
    // when small.
    Order& order = orderOf(source.parent());
    if (size_t(source.row()) >= order.fromSource.size()) return {};
    const int shown = order.fromSource[source.row()];
    // A source row with no shown row is one whose removal has already been told in the proxy, so
    // it maps to nothing.
    return shown >= 0 ? createIndex(shown, source.column(), &order) : QModelIndex();
}

QModelIndex NaturalOrderProxy::index(int row, int column, const QModelIndex& parent) const {
    if (!files_ || row < 0 || column < 0) return {};
    const QModelIndex folder = mapToSource(parent);
    // A valid proxy parent that maps to nothing has no children here, not the top level's.
    if (parent.isValid() && !folder.isValid()) return {};
    Order& order = orderOf(folder);
    // The column limit is the source's column count for this folder.
    if (size_t(row) >= order.toSource.size() || column >= files_->columnCount(folder)) return {};
    return createIndex(row, column, &order);
}

QModelIndex NaturalOrderProxy::parent(const QModelIndex& child) const {
    if (!files_ || !child.isValid()) return {};
    const auto* order = static_cast<const Order*>(child.internalPointer());
    // The folder's own index is mapped back, which may make the order of the folder above it.
    return order->top ? QModelIndex() : mapFromSource(order->folder);
}

// Another cell of the same folder is found without asking the file system model.
QModelIndex NaturalOrderProxy::sibling(int row, int column, const QModelIndex& index) const {
    if (!files_ || !index.isValid() || row < 0 || column < 0) return {};
    auto* order = static_cast<Order*>(index.internalPointer());
    // The row is checked against the folder's shown rows, the column against the source's columns.
    if (size_t(row) >= order->toSource.size() ||
        column >= files_->columnCount(sourceFolder(*order)))
        return {};
    return createIndex(row, column, order);
}

int NaturalOrderProxy::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, as in the source.
    if (!files_ || parent.column() > 0) return 0;
    return files_->rowCount(mapToSource(parent));
}

int NaturalOrderProxy::columnCount(const QModelIndex& parent) const {
    return files_ ? files_->columnCount(mapToSource(parent)) : 0;
}

bool NaturalOrderProxy::hasChildren(const QModelIndex& parent) const {
    return files_ && files_->hasChildren(mapToSource(parent));
}

Qt::ItemFlags NaturalOrderProxy::flags(const QModelIndex& index) const {
    if (!files_ || !index.isValid()) return QAbstractProxyModel::flags(index);
    const auto* order = static_cast<const Order*>(index.internalPointer());
    if (size_t(index.row()) >= order->flags.size()) return {};
    // Flags are asked of column 0 once per shown row and kept for every column. Reindex and
    // dataChanged reset the cache to -1.
    int& known = order->flags[index.row()];
    if (known < 0) known = int(files_->flags(mapToSource(index.siblingAtColumn(0))).toInt());
    return Qt::ItemFlags::fromInt(known);
}

QVariant NaturalOrderProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    return files_ ? files_->headerData(section, orientation, role) : QVariant();
}

// Ordering.

void NaturalOrderProxy::sort(int column, Qt::SortOrder order) {
    column_ = column;
    order_ = order;
    for (const auto& each : orders_) {
        // A new version drops any running job's result for the old column. Small folders are
        // sorted here, large ones through a job.
        each->version = ++versions_;
        each->arranged = false;
        rearrange(*each);
    }
}

// What the order depends on, taken from the file system model.
std::vector<FolderEntry> NaturalOrderProxy::snapshot(const Order& order) const {
    // Names and the folder flag are always taken. The size, date or type only for the column
    // sorted by. row keeps the source row the entry came from.
    const QModelIndex folder = sourceFolder(order);
    const int rows = files_->rowCount(folder);
    std::vector<FolderEntry> entries(rows);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = files_->index(row, NameColumn, folder);
        FolderEntry& entry = entries[row];
        entry.name = files_->fileName(index);
        entry.folder = files_->isDir(index);
        entry.row = row;
        if (column_ == SizeColumn)
            entry.value = files_->size(index);
        else if (column_ == DateColumn)
            entry.value = files_->lastModified(index).toMSecsSinceEpoch();
        else if (column_ == TypeColumn)
            entry.type = files_->type(index);
    }
    return entries;
}

// A small folder's order, made on the window's thread (with keys of its own
// while the worker thread has the shared ones).
std::vector<int> NaturalOrderProxy::arranged(const Order& order) const {
    std::optional<CollationKeys> own;
    // A CollationKeys is used by one thread at a time. While a job runs, the worker has the shared
    // keys, so a throwaway cache is used here.
    CollationKeys& keys = job_ ? own.emplace() : *keys_;
    return ArrangeEntries(snapshot(order), column_, order_, keys);
}

// A small folder is put in order now, a large one on the worker thread.
void NaturalOrderProxy::arrangeAtOnce(Order& order) const {
    // A large folder stays unarranged in its present order, and a job is posted for it.
    if (order.toSource.size() > size_t(SortedAtOnce)) return startJob();
    order.toSource = arranged(order);
    order.Reindex(order.toSource.size());
    order.arranged = true;
}

void NaturalOrderProxy::rearrange(Order& order) {
    if (order.toSource.size() > size_t(SortedAtOnce)) return startJob();
    apply(order, arranged(order));
}

// One change of the layout: the folder's rows in a new order, the persistent
// indexes following their entries.
void NaturalOrderProxy::apply(Order& order, const std::vector<int>& toSource) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QModelIndexList from, to;
    std::vector<int> sourceRows;
    // The source row under each persistent index of this folder is recorded before toSource is
    // replaced. Example: a persistent index at shown row 0 over source row 5, with new
    // fromSource[5] = 3, moves to row 3.
    for (const QModelIndex& index : persistentIndexList())
        if (index.internalPointer() == &order) {
            from << index;
            sourceRows.push_back(order.toSource[index.row()]);
        }
    order.toSource = toSource;
    order.Reindex(toSource.size());
    order.arranged = true;
    for (qsizetype i = 0; i < from.size(); ++i)
        to << createIndex(order.fromSource[sourceRows[i]], from[i].column(), &order);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The worker thread sorts one folder at a time: the first that waits. Its
// snapshot is taken in a turn of the event loop of its own, apart from the
// change of the file system model that called for it.
void NaturalOrderProxy::startJob() const {
    // At most one job is posted or running at a time. Folders that wait are found by beginJob once
    // the running job ends.
    if (job_ || jobPosted_) return;
    jobPosted_ = true;
    // startJob is reached from const methods through orderOf.
    auto* self = const_cast<NaturalOrderProxy*>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            self->jobPosted_ = false;
            self->beginJob();
        },
        Qt::QueuedConnection);
}

void NaturalOrderProxy::beginJob() {
    if (job_) return;
    // The first large, unarranged order in orders_ is taken. If there is none, no job starts.
    const auto waiting = std::find_if(orders_.begin(), orders_.end(), [](const auto& order) {
        return !order->arranged && order->toSource.size() > size_t(SortedAtOnce);
    });
    if (waiting == orders_.end()) return;
    job_ = new QFutureWatcher<std::vector<int>>(this);
    jobVersion_ = (*waiting)->version;
    connect(job_, &QFutureWatcherBase::finished, this, &NaturalOrderProxy::jobDone);
    job_->setFuture(QtConcurrent::run(
        [entries = snapshot(**waiting), keys = keys_, column = column_, order = order_] {
            return ArrangeEntries(entries, column, order, *keys);
        }));
}

// The order found is applied if its folder did not change meanwhile.
void NaturalOrderProxy::jobDone() {
    const std::vector<int> toSource = job_->result();
    job_->deleteLater();
    job_ = nullptr;
    for (const auto& order : orders_)
        if (order->version == jobVersion_ && order->toSource.size() == toSource.size()) {
            apply(*order, toSource);
            break;
        }
    // The next large folder that waits, if any, starts now.
    beginJob();
}

// The file system model's changes, told in the proxy's rows.

void NaturalOrderProxy::dataChangedThere(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles) {
    // Rows of a folder without an order have no proxy indexes yet.
    Order* order = find(topLeft.parent());
    if (!order) return;
    // Consecutive source rows can be scattered among the shown rows. Example: source rows 3..4
    // shown at 8 and 1 give proxy rows 1..8, unchanged rows included.
    int first = std::numeric_limits<int>::max(), last = -1;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (size_t(row) >= order->fromSource.size()) break;
        first = std::min(first, order->fromSource[row]);
        last = std::max(last, order->fromSource[row]);
    }
    if (first < 0 || last < 0) return;
    // A change may alter flags, so the folder's whole flag cache is forgotten.
    std::fill(order->flags.begin(), order->flags.end(), -1);
    emit dataChanged(createIndex(first, topLeft.column(), order),
                     createIndex(last, bottomRight.column(), order), roles);
}

// New entries of a folder in an order come at its end, until it is made again.
void NaturalOrderProxy::aboutToInsert(const QModelIndex& parent, int first, int last) {
    const QModelIndex shownParent = mapFromSource(parent);
    const Order* order = find(parent);
    // ordered_ records whether the folder had an order when the insertion began. inserted() must
    // end it the same way even if an order is made meanwhile.
    ordered_ = order != nullptr;
    // Example: with 10 shown rows, source rows 3..4 come in as proxy rows 10..11. A folder without
    // an order passes the source's rows through as they are.
    const int at = order ? int(order->toSource.size()) : first;
    beginInsertRows(shownParent, at, at + last - first);
}

void NaturalOrderProxy::inserted(const QModelIndex& parent, int first, int last) {
    Order* order = ordered_ ? find(parent) : nullptr;
    if (order) {
        const int count = last - first + 1;
        // Source rows at or after the insertion move down by count, and the new rows are appended.
        // Example: toSource {2,0,1} with row 1 inserted becomes {3,0,2,1}.
        for (int& row : order->toSource)
            if (row >= first) row += count;
        for (int row = first; row <= last; ++row)
            order->toSource.push_back(row);
        order->Reindex(order->toSource.size());
        // The new version drops any running job's result for this folder. Sorting comes after
        // endInsertRows, so views see the insertion first and then a layout change.
        order->version = ++versions_;
        order->arranged = false;
    }
    endInsertRows();
    if (order) rearrange(*order);
}

// Entries leaving a folder in an order leave the proxy before they leave the
// file system model, a run of rows shown at a time.
void NaturalOrderProxy::aboutToRemove(const QModelIndex& parent, int first, int last) {
    const QModelIndex shownParent = mapFromSource(parent);
    Order* order = find(parent);
    ordered_ = order != nullptr;
    // A folder without an order is removed at its source rows, as one run.
    if (!order) return beginRemoveRows(shownParent, first, last);
    std::vector<int> shown;
    for (int row = first; row <= last && size_t(row) < order->fromSource.size(); ++row)
        if (order->fromSource[row] >= 0) shown.push_back(order->fromSource[row]);
    // Shown rows are erased from the highest, so each run's erasure leaves the rows of the runs
    // still to come in place.
    std::sort(shown.begin(), shown.end(), std::greater<>());
    const size_t sourceRows = order->fromSource.size();
    for (size_t i = 0; i < shown.size();) {
        size_t end = i + 1;
        // Runs of consecutive shown rows. Example: {7,6,5,2} gives 5..7, then 2..2.
        while (end < shown.size() && shown[end] == shown[end - 1] - 1)
            ++end;
        const int from = shown[end - 1], to = shown[i];
        beginRemoveRows(shownParent, from, to);
        order->toSource.erase(order->toSource.begin() + from, order->toSource.begin() + to + 1);
        // The source has not removed its rows yet, so the source row count is unchanged. The rows
        // just erased map to -1.
        order->Reindex(sourceRows);
        endRemoveRows();
        i = end;
    }
}

void NaturalOrderProxy::removed(const QModelIndex& parent, int first, int last) {
    if (!ordered_) {
        // An ordered folder's runs were each ended in aboutToRemove, so only an unordered removal
        // is ended here.
        endRemoveRows();
    } else if (Order* order = find(parent)) {
        const int count = last - first + 1;
        // Source rows past the removed range move up by count. Example: rows 3..4 removed, source
        // row 6 becomes 4.
        for (int& row : order->toSource)
            if (row > last) row -= count;
        order->Reindex(order->toSource.size());
        order->version = ++versions_;
    }
    dropGone();
}

// The file system model sorted or filtered its rows: every order is made
// anew as it is asked for, the persistent indexes following their entries.
void NaturalOrderProxy::aboutToRelayout() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The source index under each persistent proxy index is kept as a persistent source index,
    // which follows its entry through the source's relayout.
    layoutFrom_ = persistentIndexList();
    layoutSources_.clear();
    for (const QModelIndex& index : std::as_const(layoutFrom_))
        layoutSources_ << QPersistentModelIndex(mapToSource(index));
}

void NaturalOrderProxy::relaidOut() {
    // Source rows no longer mean what they did, so every order is dropped. mapFromSource remakes
    // each one as it is reached, small folders sorted at once.
    orders_.clear();
    QModelIndexList to;
    for (const QPersistentModelIndex& source : std::as_const(layoutSources_))
        to << mapFromSource(source);
    changePersistentIndexList(layoutFrom_, to);
    layoutFrom_.clear();
    layoutSources_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
