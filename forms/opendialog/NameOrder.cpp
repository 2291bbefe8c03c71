// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/opendialog/NameOrder.h"

#include <QLocale>
#include <algorithm>
#include <numeric>

CollationKeys::CollationKeys() : collator_(QLocale(QLocale::Ukrainian, QLocale::Ukraine)) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

const QCollatorSortKey& CollationKeys::Of(const QString& text) {
    auto found = keys_.find(text);
    // Each distinct text gets its key made once. The returned reference stays valid as the map
    // grows, since an unordered_map never moves its elements on rehash.
    if (found == keys_.end()) found = keys_.emplace(text, collator_.sortKey(text)).first;
    return found->second;
}

std::vector<int> ArrangeEntries(const std::vector<FolderEntry>& entries, int column,
                                Qt::SortOrder order, CollationKeys& keys) {
    const size_t count = entries.size();
    // The sort moves indexes into the snapshot rather than the entries themselves, so no strings
    // are copied while it runs.
    std::vector<size_t> places(count);
    std::iota(places.begin(), places.end(), size_t(0));
    // With a negative column, places stays 0, 1, 2… and the rows come back in snapshot order.
    if (column >= 0) {
        // Keys are looked up once, before the sort, so the comparator does no hashing. typeKeys is
        // filled only when sorting by type.
        std::vector<const QCollatorSortKey*> nameKeys(count), typeKeys;
        for (size_t i = 0; i < count; ++i)
            nameKeys[i] = &keys.Of(entries[i].name);
        // Types compare in the collator's order too.
        if (column == TypeColumn)
            for (const FolderEntry& entry : entries)
                typeKeys.push_back(&keys.Of(entry.type));
        std::sort(places.begin(), places.end(), [&](size_t l, size_t r) {
            const FolderEntry &left = entries[l], &right = entries[r];
            // When exactly one of the two is a folder, the left one comes first just when it is
            // that folder.
            if (left.folder != right.folder) return left.folder;
            if (column == TypeColumn) {
                if (const int by = typeKeys[l]->compare(*typeKeys[r]); by != 0) return by < 0;
            } else if (left.value != right.value) {
                return left.value < right.value;
            }
            // Names that differ in letter case alone, in one order.
            const int by = nameKeys[l]->compare(*nameKeys[r]);
            // Names equal to the collator, such as "a.txt" and "A.txt", fall back to plain string
            // order. Without it the order would change from one sort to the next.
            return by != 0 ? by < 0 : left.name < right.name;
        });
        // Reversing the whole result also puts folders after files in descending order.
        if (order == Qt::DescendingOrder) std::reverse(places.begin(), places.end());
    }
    std::vector<int> rows(count);
    for (size_t i = 0; i < count; ++i)
        rows[i] = entries[places[i]].row;
    return rows;
}
