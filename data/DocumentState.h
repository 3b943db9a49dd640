// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four values that describe the open document.
#include <string>

namespace quorvel {

// How the list is ordered: the part of the document state that the
// ordering, the file reader and the entry commands work with.
struct SortState {
    int SortColumn = 0;      // 0 to FieldCount - 1, the field that orders the list
    int SortDirection = +1;  // +1 ascending, -1 descending
};

// The sort state is held here once; the rest of the program reads and
// changes it through this object.
struct DocumentState : SortState {
    std::string FileName;  // path Save writes to (local 8-bit path bytes); empty: none chosen
    bool Modified = false;

    const SortState& Sort() const { return *this; }
    SortState& Sort() { return *this; }
    // New and Open put the sort state back to name ascending (without re-sorting).
    void ResetSort() { Sort() = SortState(); }
};

}  // namespace quorvel
