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
//   sorts once the folder is read.

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <deque>
#include <unordered_map>
#include <vector>

class QFileSystemModel;

class NaturalOrderProxy : public QSortFilterProxyModel {
public:
    explicit NaturalOrderProxy(QObject* parent = nullptr);

    // Takes a QFileSystemModel only.
    void setSourceModel(QAbstractItemModel* source) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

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
    const Entry& entry(const QModelIndex& source) const;
    const Entry& remember(const QModelIndex& source) const;
    Entry makeEntry(const QString& name, bool folder) const;
    int compareTypes(const QModelIndex& left, const QModelIndex& right) const;
    void learn(const QModelIndex& parent, int first, int last);
    void makeKeys(size_t count);
    void forget(const QModelIndex& parent, int first, int last);
    void refresh();
    void rank();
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
    mutable QHash<QString, QCollatorSortKey> typeKeys_;
    // The shown folder's entries by the file system model's rows, and their
    // ranks by name.
    std::vector<const void*> rowNodes_;
    std::vector<int> rowRanks_;
    int column_ = 0;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    bool reading_ = false;
    bool readDone_ = false; // read; the file system model's last sort to come
    bool ranked_ = false;   // a read folder's ranks are made
    int shownRows_ = 0;     // the shown folder's entries, as last heard of
    QTimer quiet_;          // ends a reading
    QTimer keyMaker_;
    QTimer sorter_; // sorts a read folder, a step a turn
};
