#include "forms/opendialog/NaturalOrderProxy.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemModel>
#include <algorithm>
#include <functional>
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
// Entries ranked by name in one turn of the event loop: about ten
// milliseconds' work.
constexpr size_t RankBlock = 16384;

// The file system model's columns.
enum Column { Name, Size, Type, Date };

} // namespace

void NaturalOrderProxy::Order::reindex(int sourceRows) {
    fromSource.assign(sourceRows, -1);
    for (size_t shown = 0; shown < toSource.size(); ++shown)
        if (toSource[shown] >= 0 && toSource[shown] < sourceRows)
            fromSource[toSource[shown]] = int(shown);
}

NaturalOrderProxy::NaturalOrderProxy(QObject* parent)
    : QAbstractProxyModel(parent), collator_(QLocale(QLocale::Ukrainian, QLocale::Ukraine)) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &NaturalOrderProxy::read);
    sorter_.setSingleShot(true);
    sorter_.setInterval(0);
    connect(&sorter_, &QTimer::timeout, this, &NaturalOrderProxy::sortRead);
    keyMaker_.setInterval(0);
    connect(&keyMaker_, &QTimer::timeout, this, [this] { makeKeys(KeysPerTurn); });
}

void NaturalOrderProxy::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    if (files_) disconnect(files_, nullptr, this, nullptr);
    forgetAll();
    files_ = qobject_cast<QFileSystemModel*>(source);
    Q_ASSERT(files_ || !source);
    QAbstractProxyModel::setSourceModel(files_);
    if (files_) {
        // The file system model sorts the shown folder again, all of it,
        // after each batch it takes in. Told to sort by no column (-1), it
        // finds every two entries equal, and those sorts cost next to nothing.
        files_->sort(-1);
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
                &NaturalOrderProxy::beginRelayout);
        connect(files_, &QAbstractItemModel::layoutChanged, this, [this] {
            ++changes_;
            flagsOf_.clear();
            for (auto& [folder, order] : orders_)
                rebuild(order);
            dropGoneFolders();
            // Entries the file system model shows or hides on a change of
            // filters come without a word: the keys are checked against the
            // names then.
            if (files_->rowCount(files_->index(files_->rootPath())) != shownRows_) refresh();
            if (!reading_) arrange();
            endRelayout();
            if (readDone_) quiet_.start(0); // sorts in a turn of its own
        });
        // The file system model changes neither its columns nor moves rows;
        // should it, everything is taken anew.
        const auto begin = [this] { beginResetModel(); };
        const auto reset = [this] {
            forgetAll();
            endResetModel();
            countRows();
        };
        connect(files_, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(files_, &QAbstractItemModel::modelReset, this, reset);
        connect(files_, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
        connect(files_, &QAbstractItemModel::columnsInserted, this, reset);
        connect(files_, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
        connect(files_, &QAbstractItemModel::columnsRemoved, this, reset);
        connect(files_, &QAbstractItemModel::columnsAboutToBeMoved, this, begin);
        connect(files_, &QAbstractItemModel::columnsMoved, this, reset);
        connect(files_, &QAbstractItemModel::rowsAboutToBeMoved, this, begin);
        connect(files_, &QAbstractItemModel::rowsMoved, this, reset);
        connect(files_, &QFileSystemModel::rootPathChanged, this, &NaturalOrderProxy::reading);
        // The file system model sorts once more after it took in the last
        // batch; the order is made after that sort, or soon if none comes.
        connect(files_, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
            if (!reading_ || QDir(folder) != QDir(files_->rootPath())) return;
            readDone_ = true;
            quiet_.start(LastSortMs);
        });
    }
    endResetModel();
    if (files_) reading(); // the folder the dialog shows already
}

// Mapping. A proxy index carries the node of its entry in the file system
// model; its row there is the row shown, unless its folder is shown in an
// order of the proxy's own.

NaturalOrderProxy::Order* NaturalOrderProxy::orderOf(const QModelIndex& sourceFolder) {
    return const_cast<Order*>(std::as_const(*this).orderOf(sourceFolder));
}

const NaturalOrderProxy::Order* NaturalOrderProxy::orderOf(const QModelIndex& sourceFolder) const {
    if (!sourceFolder.isValid() || sourceFolder.column() != 0) return nullptr;
    const auto found = orders_.find(sourceFolder.internalPointer());
    return found != orders_.end() && found->second.folder.isValid() ? &found->second : nullptr;
}

QModelIndex NaturalOrderProxy::mapToSource(const QModelIndex& proxy) const {
    if (!files_ || !proxy.isValid()) return {};
    const size_t row = proxy.row();
    for (const auto& [folder, order] : orders_)
        if (row < order.nodes.size() && order.nodes[row] == proxy.internalPointer())
            return createSourceIndex(order.toSource[row], proxy.column(), proxy.internalPointer());
    return createSourceIndex(proxy.row(), proxy.column(), proxy.internalPointer());
}

QModelIndex NaturalOrderProxy::mapFromSource(const QModelIndex& source) const {
    if (!files_ || !source.isValid()) return {};
    const size_t row = source.row();
    for (const auto& [folder, order] : orders_) {
        if (row >= order.fromSource.size()) continue;
        const int shown = order.fromSource[row];
        if (shown >= 0 && order.nodes[shown] == source.internalPointer())
            return createIndex(shown, source.column(), source.internalPointer());
    }
    return createIndex(source.row(), source.column(), source.internalPointer());
}

QModelIndex NaturalOrderProxy::index(int row, int column, const QModelIndex& parent) const {
    if (!files_ || row < 0 || column < 0) return {};
    const QModelIndex folder = mapToSource(parent);
    if (const Order* order = orderOf(folder)) {
        if (size_t(row) >= order->nodes.size() || column >= files_->columnCount(folder)) return {};
        return createIndex(row, column, order->nodes[row]);
    }
    const QModelIndex source = files_->index(row, column, folder);
    return source.isValid() ? createIndex(row, column, source.internalPointer()) : QModelIndex();
}

QModelIndex NaturalOrderProxy::parent(const QModelIndex& child) const {
    if (!files_ || !child.isValid()) return {};
    return mapFromSource(files_->parent(mapToSource(child)));
}

// Another column of the same entry is found without asking for its folder.
QModelIndex NaturalOrderProxy::sibling(int row, int column, const QModelIndex& index) const {
    if (!files_ || !index.isValid() || row != index.row())
        return QAbstractProxyModel::sibling(row, column, index);
    const QModelIndex source = mapToSource(index);
    const QModelIndex other = files_->sibling(source.row(), column, source);
    return other.isValid() ? createIndex(row, column, other.internalPointer()) : QModelIndex();
}

// The views ask for every entry's flags whenever they lay a folder out; the
// file system model looks up the entry's kind each time.
Qt::ItemFlags NaturalOrderProxy::flags(const QModelIndex& index) const {
    if (!files_ || !index.isValid() || index.column() != Name)
        return QAbstractProxyModel::flags(index);
    if (flagsReadOnly_ != files_->isReadOnly() || flagsDisabling_ != files_->nameFilterDisables()) {
        flagsOf_.clear();
        flagsReadOnly_ = files_->isReadOnly();
        flagsDisabling_ = files_->nameFilterDisables();
    }
    const auto [known, fresh] = flagsOf_.try_emplace(index.internalPointer());
    if (fresh) known->second = files_->flags(mapToSource(index));
    return known->second;
}

int NaturalOrderProxy::rowCount(const QModelIndex& parent) const {
    if (!files_ || parent.column() > 0) return 0;
    const QModelIndex folder = mapToSource(parent);
    if (const Order* order = orderOf(folder)) return int(order->nodes.size());
    return files_->rowCount(folder);
}

int NaturalOrderProxy::columnCount(const QModelIndex& parent) const {
    return files_ ? files_->columnCount(mapToSource(parent)) : 0;
}

QVariant NaturalOrderProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    return files_ ? files_->headerData(section, orientation, role) : QVariant();
}

// A folder shown in the file system model's order until it is sorted.
NaturalOrderProxy::Order& NaturalOrderProxy::ensureOrder(const QModelIndex& sourceFolder) {
    if (Order* known = orderOf(sourceFolder)) return *known;
    Order& order = orders_[sourceFolder.internalPointer()];
    order = Order{QPersistentModelIndex(sourceFolder), {}, {}, {}};
    const int rows = files_->rowCount(sourceFolder);
    for (int row = 0; row < rows; ++row) {
        order.nodes.push_back(files_->index(row, Name, sourceFolder).internalPointer());
        order.toSource.push_back(row);
    }
    order.reindex(rows);
    return order;
}

// After the file system model reordered its rows (or showed or hid some on a
// change of filters): the order stays, entries gone leave it, new ones come
// at its end.
void NaturalOrderProxy::rebuild(Order& order) const {
    if (!order.folder.isValid()) return;
    const QModelIndex folder = order.folder;
    const int rows = files_->rowCount(folder);
    std::unordered_map<const void*, int> rowOf;
    rowOf.reserve(rows);
    for (int row = 0; row < rows; ++row)
        rowOf.emplace(files_->index(row, Name, folder).internalPointer(), row);
    std::vector<const void*> nodes;
    std::vector<int> toSource;
    std::vector<bool> placed(rows, false);
    for (const void* node : order.nodes) {
        const auto found = rowOf.find(node);
        if (found == rowOf.end() || placed[found->second]) continue;
        nodes.push_back(node);
        toSource.push_back(found->second);
        placed[found->second] = true;
    }
    for (const auto& [node, row] : rowOf)
        if (!placed[row]) {
            nodes.push_back(node);
            toSource.push_back(row);
        }
    order.nodes = std::move(nodes);
    order.toSource = std::move(toSource);
    order.reindex(rows);
}

// Everything known of the file system model's entries and folders.
void NaturalOrderProxy::forgetAll() {
    entries_.clear();
    waiting_.clear();
    orders_.clear();
    flagsOf_.clear();
    ++changes_;
}

void NaturalOrderProxy::dropGoneFolders() {
    std::erase_if(orders_, [](const auto& item) { return !item.second.folder.isValid(); });
}

// The file system model's changes, told in the proxy's rows.

void NaturalOrderProxy::dataChangedThere(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>& roles) {
    int first = std::numeric_limits<int>::max(), last = -1;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex source = topLeft.siblingAtRow(row);
        flagsOf_.erase(source.internalPointer());
        const int shown = mapFromSource(source).row();
        first = std::min(first, shown);
        last = std::max(last, shown);
    }
    if (last < 0) return;
    const QModelIndex parent = mapFromSource(topLeft.parent());
    emit dataChanged(index(first, topLeft.column(), parent),
                     index(last, bottomRight.column(), parent), roles);
}

// New entries of a folder in an order of the proxy's own come at its end.
void NaturalOrderProxy::aboutToInsert(const QModelIndex& parent, int first, int last) {
    const QModelIndex shownParent = mapFromSource(parent);
    if (const Order* order = orderOf(parent)) {
        const int end = int(order->nodes.size());
        beginInsertRows(shownParent, end, end + last - first);
    } else {
        beginInsertRows(shownParent, first, last);
    }
}

void NaturalOrderProxy::inserted(const QModelIndex& parent, int first, int last) {
    ++changes_;
    if (Order* order = orderOf(parent)) {
        const int count = last - first + 1;
        for (int& row : order->toSource)
            if (row >= first) row += count;
        for (int row = first; row <= last; ++row) {
            order->nodes.push_back(files_->index(row, Name, parent).internalPointer());
            order->toSource.push_back(row);
        }
        order->reindex(files_->rowCount(parent));
    }
    endInsertRows();
    learn(parent, first, last);
    // New entries of a read folder are put in their places, in steps.
    if (!reading_ && parent == files_->index(files_->rootPath())) sorter_.start();
}

// Entries leaving a folder in an order of the proxy's own leave it before
// they leave the file system model, each run of rows shown at once.
void NaturalOrderProxy::aboutToRemove(const QModelIndex& parent, int first, int last) {
    forget(parent, first, last);
    const QModelIndex shownParent = mapFromSource(parent);
    Order* order = orderOf(parent);
    removingOrdered_ = order != nullptr;
    if (!order) return beginRemoveRows(shownParent, first, last);
    std::vector<int> shown;
    for (int row = first; row <= last; ++row)
        if (size_t(row) < order->fromSource.size() && order->fromSource[row] >= 0)
            shown.push_back(order->fromSource[row]);
    std::sort(shown.begin(), shown.end(), std::greater<>());
    const int sourceRows = files_->rowCount(parent);
    for (size_t i = 0; i < shown.size();) {
        size_t end = i + 1;
        while (end < shown.size() && shown[end] == shown[end - 1] - 1)
            ++end;
        const int from = shown[end - 1], to = shown[i];
        beginRemoveRows(shownParent, from, to);
        order->nodes.erase(order->nodes.begin() + from, order->nodes.begin() + to + 1);
        order->toSource.erase(order->toSource.begin() + from, order->toSource.begin() + to + 1);
        order->reindex(sourceRows);
        endRemoveRows();
        i = end;
    }
}

void NaturalOrderProxy::removed(const QModelIndex& parent, int first, int last) {
    ++changes_;
    // Entries within a removed folder go without a word, and new ones may
    // take their place in memory.
    flagsOf_.clear();
    if (!removingOrdered_) {
        endRemoveRows();
    } else if (Order* order = orderOf(parent)) {
        const int count = last - first + 1;
        for (int& row : order->toSource)
            if (row > last) row -= count;
        order->reindex(files_->rowCount(parent));
    }
    removingOrdered_ = false;
    dropGoneFolders();
    countRows();
}

// A change of the order: the persistent indexes follow their entries.
void NaturalOrderProxy::beginRelayout() {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    layoutFrom_ = persistentIndexList();
    layoutSources_.clear();
    for (const QModelIndex& index : std::as_const(layoutFrom_))
        layoutSources_ << QPersistentModelIndex(mapToSource(index));
}

void NaturalOrderProxy::endRelayout() {
    QModelIndexList to;
    for (const QPersistentModelIndex& source : std::as_const(layoutSources_))
        to << mapFromSource(source);
    changePersistentIndexList(layoutFrom_, to);
    layoutFrom_.clear();
    layoutSources_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void NaturalOrderProxy::sort(int column, Qt::SortOrder order) {
    column_ = column;
    order_ = order;
    // While a folder is read, the order it comes in, either way.
    if (reading_) return;
    rearrange();
}

void NaturalOrderProxy::rearrange() {
    beginRelayout();
    arrange();
    endRelayout();
}

// The shown folder in the order asked for: by name from the ranks; by
// another column, comparing; by no column, in the file system model's order.
void NaturalOrderProxy::arrange() {
    const QModelIndex folder = files_->index(files_->rootPath());
    if (!folder.isValid()) return;
    if (rankedAt_ != changes_) rank();
    Order& order = ensureOrder(folder);
    const int rows = int(rowNodes_.size());
    std::vector<int> rowsShown(rows);
    if (column_ == Name) {
        for (int row = 0; row < rows; ++row)
            rowsShown[rowRanks_[row]] = row;
    } else {
        std::iota(rowsShown.begin(), rowsShown.end(), 0);
        if (column_ > Name) {
            // Each row's value is asked for once: the file system model
            // converts a date to local time at each call.
            const std::vector<qint64> values = columnValues();
            std::sort(rowsShown.begin(), rowsShown.end(), [&](int l, int r) {
                const bool leftFolder = rankEntries_[l]->folder;
                if (leftFolder != rankEntries_[r]->folder) return leftFolder;
                return values[l] != values[r] ? values[l] < values[r] : rowRanks_[l] < rowRanks_[r];
            });
        }
    }
    if (column_ >= 0 && order_ == Qt::DescendingOrder)
        std::reverse(rowsShown.begin(), rowsShown.end());
    order.nodes.resize(rows);
    order.toSource = rowsShown;
    for (int shown = 0; shown < rows; ++shown)
        order.nodes[shown] = rowNodes_[rowsShown[shown]];
    order.reindex(rows);
}

// A folder shown for the first time is read; one read before (and re-read)
// keeps its order, and what changes is put in place as it comes.
void NaturalOrderProxy::reading() {
    countRows();
    const QModelIndex folder = files_->index(files_->rootPath());
    if (folder.isValid()) ensureOrder(folder);
    if (shownRows_ > 0) {
        read();
        return;
    }
    reading_ = true;
    readDone_ = false;
    quiet_.start(QuietMs);
}

void NaturalOrderProxy::read() {
    if (!reading_) return;
    reading_ = readDone_ = false;
    gatheredAt_ = ~quint64(0);
    quiet_.stop();
    sorter_.start();
}

// A read folder is sorted in steps, each in a turn of the event loop of its
// own: the keys still to be made, a few at a time; the ranks, in steps of
// their own (made anew if the rows change meanwhile); the order.
void NaturalOrderProxy::sortRead() {
    if (reading_) return;
    if (!waiting_.empty()) {
        makeKeys(KeysPerTurn);
    } else if (gatheredAt_ != changes_) {
        gatherRanks();
    } else if (sortRankBlock()) {
    } else if (rankedAt_ != gatheredAt_) {
        finishRanks();
    } else {
        return rearrange();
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
// system model's present rows. Made in steps (a read folder is ranked a step
// a turn): the entries; blocks of them sorted; the blocks merged.
void NaturalOrderProxy::rank() {
    gatherRanks();
    while (sortRankBlock()) {
    }
    finishRanks();
}

void NaturalOrderProxy::gatherRanks() {
    const QModelIndex folder = files_->index(files_->rootPath());
    const int rows = files_->rowCount(folder);
    rankEntries_.resize(rows);
    rowNodes_.resize(rows);
    // The folder's order knows the entry of each row, without a lookup by
    // name in the file system model.
    const Order* order = orderOf(folder);
    const bool known = order && order->fromSource.size() == size_t(rows);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index =
            known ? createSourceIndex(row, Name,
                                      const_cast<void*>(order->nodes[order->fromSource[row]]))
                  : files_->index(row, Name, folder);
        rowNodes_[row] = index.internalPointer();
        rankEntries_[row] = &entry(index);
    }
    rankOrder_.resize(rows);
    std::iota(rankOrder_.begin(), rankOrder_.end(), 0);
    rankBlocks_ = 0;
    gatheredAt_ = changes_;
}

bool NaturalOrderProxy::sortRankBlock() {
    const size_t begin = rankBlocks_ * RankBlock;
    if (begin >= rankOrder_.size()) return false;
    const auto first = rankOrder_.begin() + begin;
    std::sort(first, first + std::min(RankBlock, rankOrder_.size() - begin), byRank());
    ++rankBlocks_;
    return true;
}

void NaturalOrderProxy::finishRanks() {
    const size_t rows = rankOrder_.size();
    for (size_t width = RankBlock; width < rows; width *= 2)
        for (size_t begin = 0; begin + width < rows; begin += 2 * width)
            std::inplace_merge(rankOrder_.begin() + begin, rankOrder_.begin() + begin + width,
                               rankOrder_.begin() + std::min(begin + 2 * width, rows), byRank());
    rowRanks_.resize(rows);
    for (size_t i = 0; i < rows; ++i)
        rowRanks_[rankOrder_[i]] = int(i);
    rankedAt_ = gatheredAt_;
}

std::function<bool(int, int)> NaturalOrderProxy::byRank() const {
    return [this](int left, int right) {
        return byName(*rankEntries_[left], *rankEntries_[right]) < 0;
    };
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

// The shown folder's values in the sort column, by the file system model's
// rows: sizes, dates, or types as their places in the collator's order.
std::vector<qint64> NaturalOrderProxy::columnValues() const {
    const size_t rows = rowNodes_.size();
    std::vector<qint64> values(rows);
    auto source = [&](size_t row) {
        return createSourceIndex(int(row), column_, const_cast<void*>(rowNodes_[row]));
    };
    if (column_ == Type) {
        QStringList types(rows);
        for (size_t row = 0; row < rows; ++row)
            types[row] = files_->type(source(row));
        QStringList kinds = types;
        kinds.removeDuplicates();
        std::sort(kinds.begin(), kinds.end(), [this](const QString& a, const QString& b) {
            return collator_.compare(a, b) < 0;
        });
        QHash<QString, qint64> place;
        for (qsizetype i = 0; i < kinds.size(); ++i)
            place.insert(kinds[i], i);
        for (size_t row = 0; row < rows; ++row)
            values[row] = place.value(types[row]);
    } else {
        for (size_t row = 0; row < rows; ++row)
            values[row] = column_ == Size ? files_->size(source(row))
                                          : files_->lastModified(source(row)).toMSecsSinceEpoch();
    }
    return values;
}

// Folders first; then by name, in the collator's order, and names that
// differ in letter case alone in one order.
int NaturalOrderProxy::byName(const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder ? -1 : 1;
    const int order = a.key.compare(b.key);
    return order != 0 ? order : a.name.compare(b.name);
}
