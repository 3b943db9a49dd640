// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Ordering.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

int CompareKeys(std::string_view a, std::string_view b, int direction) {
    // An empty view may hold a null pointer, which memcmp must not get even for length 0.
    const size_t n = std::min(a.size(), b.size());
    // memcmp compares as unsigned char, which is the order wanted.
    int r = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (r == 0) {
        if (a.size() == b.size()) return 0;
        r = a.size() < b.size() ? -1 : 1;
    } else {
        // memcmp promises only a sign, so its magnitude is dropped before the multiplication.
        r = r < 0 ? -1 : 1;
    }
    return r * direction;
}

void ColumnClick(SortState& sort, int column) {
    if (column == sort.SortColumn) {
        sort.SortDirection = -sort.SortDirection;
    } else {
        sort.SortDirection = +1;
        sort.SortColumn = column;
    }
}

}  // namespace quorvel
