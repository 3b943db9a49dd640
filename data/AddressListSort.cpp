// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The list's re-sorts: the full stable sort of a column click or a load,
// and the one-row move after a name changed.
#include "AddressList.h"

#include <cstring>

#include "KeySort.h"
#include "ListStore.h"
#include "Ordering.h"

namespace quorvel {

void AddressList::Sort(SortState sort) { SortPrefix(rows_, rows_.size(), sort); }

void AddressList::SortPrefix(Rows& rows, size_t count, SortState sort) {
    if (count < 2 || sort.SortColumn < 0 || sort.SortColumn >= FieldCount) return;
    const int k = sort.SortColumn;
    const Row* r = rows.data();
    // A file saved in this order, the commonest one opened, is in it
    // already: one look at each pair of neighbours shows that no row would
    // move. Any other list shows a pair out of order within its first rows,
    // and then the sort moves at least that pair.
    size_t inOrder = 1;
    while (inOrder < count && CompareKeys(FieldOf(r[inOrder - 1], k), FieldOf(r[inOrder], k), sort.SortDirection) <= 0)
        ++inOrder;
    if (inOrder == count) return;
    // The working memory lasts for this sort only: kept, it would add as
    // much as the rows take to the memory of a loaded list.
    keysort::Space space(sizeof(Row));
    const keysort::Item* sorted = keysort::StableOrder(
        count, sort.SortDirection, [r, k](uint32_t i) { return FieldOf(r[i], k); },
        [r](uint32_t i) { Prefetch(&r[i]); }, space);
    const bool report = observer_ != nullptr && &rows == &rows_;
    std::vector<uint32_t> order;
    if (report) {
        order.resize(rows.size());
        for (size_t i = 0; i < count; ++i) order[i] = sorted[i].index;
        for (size_t i = count; i < rows.size(); ++i) order[i] = static_cast<uint32_t>(i);
        observer_->AboutToReorder();
    }
    keysort::Place(rows.data(), count, space);
    if (report) observer_->Reordered(order);
}

// A re-sort after one row's name changed. When every other row is in order
// already, as it is after any earlier re-sort, the stable full sort only
// moves that one row: it goes after the rows that compare lower, and after
// the equal rows that stood before it. That is found in one pass; otherwise
// the whole list is sorted.
void AddressList::Resort(size_t row, SortState sort) {
    const size_t n = rows_.size();
    if (n < 2) return;
    if (sort.SortColumn < 0 || sort.SortColumn >= FieldCount) return;
    const int k = sort.SortColumn;
    const int dir = sort.SortDirection;
    const std::string_view key = FieldOf(rows_[row], k);

    size_t before = 0;  // other rows that go before `row`
    bool first = true;
    std::string_view prevKey;
    for (size_t i = 0; i < n; ++i) {
        if (i == row) continue;
        const std::string_view ki = FieldOf(rows_[i], k);
        if (!first && CompareKeys(prevKey, ki, dir) > 0) {
            Sort(sort);  // the others are out of order
            return;
        }
        first = false;
        prevKey = ki;
        const int c = CompareKeys(ki, key, dir);
        if (c < 0 || (c == 0 && i < row)) ++before;
    }
    if (before == row) return;
    std::vector<uint32_t> order;
    if (observer_) {
        order.resize(n);
        for (size_t i = 0, src = 0; i < n; ++i) {
            if (i == before) {
                order[i] = static_cast<uint32_t>(row);
                continue;
            }
            if (src == row) ++src;
            order[i] = static_cast<uint32_t>(src++);
        }
        observer_->AboutToReorder();
    }
    // One row moves; the others shift by one place.
    const Row moving = rows_[row];
    if (before < row) {
        std::memmove(static_cast<void*>(&rows_[before + 1]), &rows_[before], (row - before) * sizeof(Row));
    } else {
        std::memmove(static_cast<void*>(&rows_[row]), &rows_[row + 1], (before - row) * sizeof(Row));
    }
    rows_[before] = moving;
    if (observer_) observer_->Reordered(order);
}

}  // namespace quorvel
