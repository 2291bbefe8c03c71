#pragma once
// The order in which the file-open dialog shows a folder: folders first, then
// names in natural order ("track2" before "track10"), letter case ignored, in
// the Ukrainian alphabet (Ґ after Г, Є after Е, І and Ї after И) whatever the
// desktop's locale; by size, type or date when asked, names breaking ties.
//
// Qt's file system model reads a folder on a thread of its own and takes in
// what it read in batches, sorting the whole folder again after each. In a
// folder of 100,000 entries, sorting with a collator that way holds the
// window for seconds, over and over. This model sorts instead, and cheaply:
// - each name's collation key is made once, when the entry comes in, so that
//   sorting compares bytes rather than asking the collator;
// - the file system model is told to sort by no column, so that its own
//   sorts compare nothing;
// - while a folder is first read it shows the entries as they come, and
//   sorts once the folder is read;
// - it keeps, for each folder it sorted, the folder's entries in the order
//   shown, and finds an entry's row in the file system model from that
//   order: a general sorting proxy asks the file system model for two
//   entries by row (a name lookup each) at every comparison, which in a
//   folder of 100,000 entries holds the window longer than the sort itself.

#include <QAbstractProxyModel>
#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QTimer>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

class QFileSystemModel;

class NaturalOrderProxy : public QAbstractProxyModel {
public:
    explicit NaturalOrderProxy(QObject* parent = nullptr);

    // Takes a QFileSystemModel only.
    void setSourceModel(QAbstractItemModel* source) override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    struct Entry {
        QString name;
        QCollatorSortKey key;
        bool folder;
    };
    struct Waiting {
        const void* node;
        QString name;
        bool folder;
    };
    // A folder's entries in the order shown: each entry's node in the file
    // system model (its index's internal pointer) and row there, by the row
    // shown; and the row shown by the row there.
    struct Order {
        QPersistentModelIndex folder;
        std::vector<const void*> nodes;
        std::vector<int> toSource;
        std::vector<int> fromSource;
        void reindex(int sourceRows);
    };

    Order* orderOf(const QModelIndex& sourceFolder);
    const Order* orderOf(const QModelIndex& sourceFolder) const;
    Order& ensureOrder(const QModelIndex& sourceFolder);
    void rebuild(Order& order) const;
    void forgetAll();
    void dropGoneFolders();

    void dataChangedThere(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QList<int>& roles);
    void aboutToInsert(const QModelIndex& parent, int first, int last);
    void inserted(const QModelIndex& parent, int first, int last);
    void aboutToRemove(const QModelIndex& parent, int first, int last);
    void removed(const QModelIndex& parent, int first, int last);
    void beginRelayout();
    void endRelayout();
    void rearrange();
    void arrange();

    const Entry& entry(const QModelIndex& source) const;
    const Entry& remember(const QModelIndex& source) const;
    Entry makeEntry(const QString& name, bool folder) const;
    std::vector<qint64> columnValues() const;
    void learn(const QModelIndex& parent, int first, int last);
    void makeKeys(size_t count);
    void forget(const QModelIndex& parent, int first, int last);
    void refresh();
    void rank();
    void gatherRanks();
    bool sortRankBlock();
    void finishRanks();
    std::function<bool(int, int)> byRank() const;
    static int byName(const Entry& a, const Entry& b);
    void countRows();
    void reading();
    void read();
    void sortRead();

    QFileSystemModel* files_ = nullptr;
    QCollator collator_;
    // By the file system model's entry (its index's internal pointer).
    mutable std::unordered_map<const void*, Entry> entries_;
    std::deque<Waiting> waiting_; // entries whose keys are still to be made
    // The first column's flags by entry, as the file system model gave them
    // while it was read-only and disabled entries its filters hide, or not,
    // as then.
    mutable std::unordered_map<const void*, Qt::ItemFlags> flagsOf_;
    mutable bool flagsReadOnly_ = false;
    mutable bool flagsDisabling_ = false;
    // By the folder's node in the file system model.
    std::unordered_map<const void*, Order> orders_;
    // The shown folder's entries by the file system model's rows, and their
    // ranks by name; taken when `changes_` was `gatheredAt_`, ranked when it
    // was `rankedAt_`; the rows by name, sorted in blocks so far.
    std::vector<const void*> rowNodes_;
    std::vector<const Entry*> rankEntries_;
    std::vector<int> rankOrder_;
    size_t rankBlocks_ = 0;
    std::vector<int> rowRanks_;
    quint64 changes_ = 0; // changes of the file system model's rows
    quint64 gatheredAt_ = ~quint64(0);
    quint64 rankedAt_ = ~quint64(0);
    // What an unfinished change of the order keeps: the persistent indexes
    // and the entries they stand for; whether the file system model's rows
    // being removed are shown in an order of the proxy's own.
    QModelIndexList layoutFrom_;
    QList<QPersistentModelIndex> layoutSources_;
    bool removingOrdered_ = false;
    int column_ = 0;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    bool reading_ = false;
    bool readDone_ = false; // read; the file system model's last sort to come
    int shownRows_ = 0;     // the shown folder's entries, as last heard of
    QTimer quiet_;          // ends a reading
    QTimer keyMaker_;
    QTimer sorter_; // sorts a read folder, a step a turn
};
