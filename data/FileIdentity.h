// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file as it was when last read or written.
#include <cstdint>

namespace quorvel {

// Which file a name held when the program last read or wrote it, so that a
// save can tell whether someone else has changed or replaced it since. The
// device and inode number say which file it is: a save that renames a new
// file over it (as this one does, and most programs) gives another one.
// The size and the modification time, to the nanosecond, say whether it has
// been written to: every write sets the time anew, and an append or a cut
// changes the size. The change time (st_ctim) catches what the other two
// let through: a program may put the modification time back (touch -d)
// after a rewrite of the same length, but no program can set the change
// time, which every write, and every change of owner, mode or name, moves
// to now. A hash of the content would be surer still against a write of
// equal length within one tick of the file system's clock, but would read
// the whole file again at every save.
struct FileIdentity {
    bool Known = false;   // false: nothing known, whatever is at the name may be replaced
    bool Exists = false;  // a file was there
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;
    int64_t ChangedSeconds = 0;
    int64_t ChangedNanoseconds = 0;

    bool operator==(const FileIdentity& o) const {
        return Known == o.Known && Exists == o.Exists && Device == o.Device && Inode == o.Inode &&
               Size == o.Size && ModifiedSeconds == o.ModifiedSeconds && ModifiedNanoseconds == o.ModifiedNanoseconds &&
               ChangedSeconds == o.ChangedSeconds && ChangedNanoseconds == o.ChangedNanoseconds;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

}  // namespace quorvel
