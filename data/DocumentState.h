// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four values that describe the open document.
#include <cstdint>
#include <string>

namespace quorvel {

// Which file a name held when the program last read or wrote it, so that a
// save can tell whether someone else has changed or replaced it since. The
// device and inode number say which file it is: a save that renames a new
// file over it (as this one does, and most programs) gives another one.
// The size and the modification time, to the nanosecond, say whether it has
// been written to: every write sets the time anew, and an append or a cut
// changes the size. A hash of the content would be surer still against a
// write of equal length within one tick of the file system's clock, but
// would read the whole file again at every save.
struct FileIdentity {
    bool Known = false;   // false: nothing known, whatever is at the name may be replaced
    bool Exists = false;  // a file was there
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;

    bool operator==(const FileIdentity& o) const {
        return Known == o.Known && Exists == o.Exists && Device == o.Device && Inode == o.Inode &&
               Size == o.Size && ModifiedSeconds == o.ModifiedSeconds && ModifiedNanoseconds == o.ModifiedNanoseconds;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// How the list is ordered: the part of the document state that the
// ordering, the file reader and the entry commands work with.
struct SortState {
    int SortColumn = 0;      // 0..7, the field that orders the list
    int SortDirection = +1;  // +1 ascending, -1 descending
};

// The sort state is held here once; the rest of the program reads and
// changes it through this object.
struct DocumentState : SortState {
    std::string FileName;  // path Save writes to (local 8-bit path bytes); empty: none chosen
    bool Modified = false;
    // The file at FileName as this program last read or wrote it; Save asks
    // before it replaces another one.
    FileIdentity FileSeen;

    const SortState& Sort() const { return *this; }
    SortState& Sort() { return *this; }
    // New and Open put the sort state back to name ascending (without re-sorting).
    void ResetSort() { Sort() = SortState(); }
};

}  // namespace quorvel
