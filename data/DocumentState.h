#pragma once
// The four values that describe the open document.
#include <string>

namespace quorvel {

struct SortState {
    int Column = 0;      // 0..7, the field that orders the list
    int Direction = +1;  // +1 ascending, -1 descending
};

struct DocumentState {
    std::string FileName;  // path Save writes to (local 8-bit path bytes); empty: none chosen
    bool Modified = false;
    int SortColumn = 0;
    int SortDirection = +1;

    SortState Sort() const { return SortState{SortColumn, SortDirection}; }
    // New and Open put the sort state back to name ascending (without re-sorting).
    void ResetSort() { SortColumn = 0; SortDirection = +1; }
};

}  // namespace quorvel
