// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order in which the file-open dialog lists a folder: folders first,
// then names in natural order ("track2" before "track10"), letter case
// ignored, in the Ukrainian alphabet (Ґ after Г, Є after Е, І and Ї after И)
// whatever the desktop's locale; by size, type or date when asked, names
// breaking ties. It works on a snapshot of the folder's entries, so that a
// large folder can be sorted away from the window's thread.

#include <QCollator>
#include <QCollatorSortKey>
#include <QHashFunctions>
#include <QString>
#include <unordered_map>
#include <vector>

// One entry of a folder as it was when the snapshot was taken.
struct FolderEntry {
    QString name;
    QString type;     // when sorting by type
    qint64 value = 0; // when sorting by size or date
    int row = 0;      // the entry's row in the file system model
    bool folder = false;
};

// The file system model's columns.
enum FolderColumn { NameColumn, SizeColumn, TypeColumn, DateColumn };

// Collation keys by text, each made once: comparing two keys compares bytes,
// far cheaper than asking the collator. Used by one thread at a time.
class CollationKeys {
public:
    CollationKeys();
    const QCollatorSortKey& Of(const QString& text);
    size_t Size() const { return keys_.size(); }

private:
    struct Hash {
        size_t operator()(const QString& text) const { return qHash(text); }
    };
    QCollator collator_;
    std::unordered_map<QString, QCollatorSortKey, Hash> keys_;
};

// The entries' rows in the order asked for; by no column (a negative one),
// as they came.
std::vector<int> ArrangeEntries(const std::vector<FolderEntry>& entries, int column,
                                Qt::SortOrder order, CollationKeys& keys);
