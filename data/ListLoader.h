// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The address file's way into an AddressList: rows made straight from the
// bytes a file was read into, so those bytes are copied once. Only the file
// reader (and tests that build large lists) use it; the commands and the
// writer see AddressList.h alone.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "AddressList.h"

namespace quorvel {

// A bulk load. Rows appended between BeginAppend and EndAppend are not part
// of the list (Count, observers) until EndAppend, which adds them at the end
// and places them as one full re-sort after every row with a non-empty name
// would: the rows up to the last one with a name are sorted stably by
// `sort`, trailing rows with empty names stay at the end in their order.
class ListLoader {
public:
    explicit ListLoader(AddressList& list) : list_(list) {}

    void BeginAppend(size_t expectedBytes = 0);
    void AppendFields(const std::string_view (&fields)[FieldCount]);
    void EndAppend(SortState sort);

    // Buffer gives at least `n` writable bytes (their number in `size`)
    // that stay where they are as long as rows point into them.
    // AppendInPlace adds a row whose bytes lie there, where they are: field k is
    // data[k == 0 ? 0 : ends[k-1] + 1, ends[k]), one byte between each field
    // and the next; data[ends[7]] must be readable. Only between BeginAppend
    // and EndAppend.
    // Buffer may be called from two threads at once.
    char* Buffer(size_t n, size_t& size);
    void AppendInPlace(const char* data, const uint32_t (&ends)[FieldCount]);
    // The memory of the buffer that begins at `buffer` after `used` (the
    // end of the last line kept; outside the buffer: all of it) goes back to
    // the system.
    void ReleaseBufferAfter(const char* buffer, const char* used);

    // Rows of a bulk load made on another thread, from lines that come
    // after those appended so far, while this thread appends its own.
    // AppendInPlace into LaterRows touches nothing but them.
    class LaterRows;
    static void AppendInPlace(LaterRows& later, const char* data, const uint32_t (&ends)[FieldCount]);
    // Appends the later rows after those appended so far, emptying them.
    void AppendLaterRows(LaterRows& later);

private:
    using Row = AddressList::Row;
    using LongRow = AddressList::LongRow;
    // The short-form row of a line whose fields end at `ends` (a long one
    // only marked as such).
    static Row InPlaceRow(const char* data, const uint32_t (&ends)[FieldCount]);

    AddressList& list_;
};

class ListLoader::LaterRows {
public:
    // `expectedBytes`: about how many bytes its lines hold (0: unknown).
    explicit LaterRows(size_t expectedBytes = 0);
    LaterRows(const LaterRows&) = delete;
    LaterRows& operator=(const LaterRows&) = delete;

private:
    friend class ListLoader;
    struct LongEnds {
        uint32_t ends[FieldCount];
    };
    AddressList::Rows rows;
    std::vector<LongEnds> longEnds;  // of its rows too long for the short form, in order
};

}  // namespace quorvel
