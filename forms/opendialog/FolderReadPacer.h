#pragma once
// Paces what Qt's file system model takes in while it reads a folder.
//
// The model reads folders on a thread of its own, which hands over what it
// read in batches of about a second's reading: in a folder of 100,000
// entries, one batch holds tens of thousands of entries, and the model takes
// each batch in one go on the window's thread (a node, a stat comparison and
// a filter check per entry, then the views take in the new rows), holding the
// window for hundreds of milliseconds. After each batch it also sorts the
// folder again, all of it.
//
// The pacer stands between the reading thread and the model: it takes the
// thread's batches, its lists of a folder's names and its word that a folder
// is read, and hands them to the model in the order they came, a few thousand
// entries in a turn of the event loop. While a large folder is read, the
// model's sorts wait until the folder is taken in whole. A folder's list of
// names serves to drop entries that are gone: the model sorts the whole list
// and looks up each entry in it, so the pacer keeps the names the model was
// given and hands the list over only when one of them is missing from it.
//
// The thread and the model's sort timer are not part of Qt's API: the pacer
// finds them as the senders of the model's first change and first sort, and
// takes their signals over through the model's meta-object. If any of that
// is not as expected, it leaves the model as it is.

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <optional>

class QFileSystemModel;

class FolderReadPacer : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `files`.
    explicit FolderReadPacer(QFileSystemModel* files);

    // Whether the reading thread's signals come through the pacer.
    bool Pacing() const { return reader_ != nullptr; }

private slots:
    void takeUpdates(const QString& folder, const QList<QPair<QString, QFileInfo>>& updates);
    void takeList(const QString& folder, const QStringList& names);
    void takeLoaded(const QString& folder);
    void sortLater();

private:
    struct Filters {
        QDir::Filters filter;
        QStringList names;
        bool disabling;
        bool operator==(const Filters&) const = default;
    };
    Filters filters() const;
    void sortNow(bool waited);
    enum Kind { Updates, List, Loaded };
    struct Item {
        Kind kind;
        QString folder;
        QList<QPair<QString, QFileInfo>> updates; // Updates
        qsizetype next = 0;                       // Updates: the first not handed over
        QStringList names;                        // List
    };
    void watchForSenders();
    void takeReader(QObject* reader);
    void takeSortTimer(QTimer* timer);
    void push(Item item);
    void step();
    void handOver(const QString& folder, const QList<QPair<QString, QFileInfo>>& updates);
    void handOverList(const QString& folder, const QStringList& names);
    void noteShown(const QModelIndex& parent, int first, int last);
    bool reading() const;

    QFileSystemModel* files_;
    QObject* reader_ = nullptr;
    QMetaMethod changed_, listed_, sort_;
    std::deque<Item> queue_;
    // Folders whose reading has begun and not yet ended, and the entries
    // that came so far.
    QHash<QString, qsizetype> open_;
    // By folder, the names of the entries the model was given: through the
    // pacer, and any it showed otherwise (the folders of a path it was
    // asked for).
    QHash<QString, QSet<QString>> given_;
    bool handing_ = false;
    bool sortWaiting_ = false;
    bool largeHanded_ = false;          // a large folder's entries were handed since the last sort
    std::optional<Filters> sortedWith_; // the filters of the model's last sort
    QTimer stepper_;
    QTimer sortGuard_; // a sort waits no longer than this
    QMetaObject::Connection changeWatch_, sortWatch_;
};
