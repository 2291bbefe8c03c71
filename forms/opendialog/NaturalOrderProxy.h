// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows the dialog's file system model in the natural Ukrainian order
// (NameOrder), folder by folder.
//
// Each folder someone asked about has an order of its own: its entries' rows
// in the file system model, by the row shown. A small folder is sorted at
// once. A large one would hold the window: it is shown as the file system
// model has it while a snapshot of its entries is sorted on a worker thread,
// and the order found is applied in one change of the layout, unless the
// folder changed meanwhile (then a new snapshot is sorted). New entries come
// at the end of their folder and move to their places with the next order.
// The file system model's own changes of its layout end every order; they are
// made again as they are asked for.

#include "forms/opendialog/NameOrder.h"

#include <QAbstractProxyModel>
#include <QFutureWatcher>
#include <QPersistentModelIndex>
#include <memory>
#include <vector>

class QFileSystemModel;

class NaturalOrderProxy : public QAbstractProxyModel {
public:
    explicit NaturalOrderProxy(QObject* parent = nullptr);
    ~NaturalOrderProxy() override;

    // Folders of more entries than this are sorted on a worker thread.
    static constexpr int SortedAtOnce = 2000;

    // Takes a QFileSystemModel only.
    void setSourceModel(QAbstractItemModel* source) override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Whether an order is being made on the worker thread, or is about to be.
    bool Sorting() const { return job_ || jobPosted_; }

private:
    // One folder's order. Proxy indexes carry their folder's order.
    struct Order {
        QPersistentModelIndex folder; // in the file system model; invalid for the top
        bool top = false;
        std::vector<int> toSource;   // by the row shown
        std::vector<int> fromSource; // by the row there
        quint64 version = 0;         // changes with the folder's rows and the order asked for
        bool arranged = false;       // in the order asked for
        // The entries' flags by the row shown, as the file system model
        // gave them (-1: not asked yet): the views ask for every row's
        // flags each time they lay the folder out.
        mutable std::vector<int> flags;
        void Reindex(size_t sourceRows);
    };

    Order* find(const QModelIndex& sourceFolder) const;
    Order& orderOf(const QModelIndex& sourceFolder) const;
    static QModelIndex sourceFolder(const Order& order);
    std::vector<FolderEntry> snapshot(const Order& order) const;
    std::vector<int> arranged(const Order& order) const;
    void arrangeAtOnce(Order& order) const;
    void apply(Order& order, const std::vector<int>& toSource);
    void rearrange(Order& order);
    void dropGone();
    void startJob() const;
    void beginJob();
    void jobDone();

    void dataChangedThere(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QList<int>& roles);
    void aboutToInsert(const QModelIndex& parent, int first, int last);
    void inserted(const QModelIndex& parent, int first, int last);
    void aboutToRemove(const QModelIndex& parent, int first, int last);
    void removed(const QModelIndex& parent, int first, int last);
    void aboutToRelayout();
    void relaidOut();

    QFileSystemModel* files_ = nullptr;
    mutable std::vector<std::unique_ptr<Order>> orders_;
    mutable quint64 versions_ = 0;
    // Keys of the names sorted so far; the worker thread has them while it sorts.
    std::shared_ptr<CollationKeys> keys_;
    QFutureWatcher<std::vector<int>>* job_ = nullptr;
    quint64 jobVersion_ = 0; // the version of the order the worker makes
    mutable bool jobPosted_ = false;
    bool ordered_ = false; // the rows being inserted or removed are in an order
    QModelIndexList layoutFrom_;
    QList<QPersistentModelIndex> layoutSources_;
    int column_ = NameColumn;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};
