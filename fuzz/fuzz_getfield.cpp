// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes in: the first chooses a field index (modulo FieldCount), the rest
// is a line.
// GetField must give what the splitting rule says, written here plainly:
// split the line at every comma into pieces numbered from 0; field n is
// piece n, or empty text when there are fewer than n+1 pieces; nothing is
// trimmed. The line's fields (FieldCount of them) stored as a row of the
// list must read back the same, and a row that holds them joined must give
// the line's first FieldCount pieces joined again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AddressFile.h"
#include "AddressList.h"
#include "FuzzSupport.h"

using namespace quorvel;

namespace {

std::string PlainField(const std::string& line, int n) {
    std::vector<std::string> pieces(1);
    for (char c : line) {
        if (c == ',') pieces.emplace_back();
        else pieces.back().push_back(c);
    }
    return static_cast<size_t>(n) < pieces.size() ? pieces[static_cast<size_t>(n)] : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int index = data[0] % FieldCount;
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);

    AddressEntry entry;
    for (int k = 0; k < FieldCount; ++k) {
        const std::string_view f = GetField(line, k);
        FUZZ_CHECK(f == PlainField(line, k));
        entry.Field(k) = std::string(f);
    }
    FUZZ_CHECK(GetField(line, -1).empty() && GetField(line, FieldCount).empty());

    // One list for the whole process, its one row edited by every input:
    // a fresh list takes a 1 MiB block for its first row, which would make
    // the sanitizers' large allocations the bulk of the work. Text an edit
    // replaces stays in the list until it is cleared, now and then.
    static AddressList list;
    static unsigned edits = 0;
    if (list.Count() == 0 || ++edits % 4096 == 0) {
        list.Clear();
        list.AppendEmpty();
    }
    const size_t row = 0;
    list.StoreEntry(row, entry, SortState{index, +1});
    FUZZ_CHECK(list.Entry(row) == entry);
    std::string_view joined;
    if (list.JoinedFields(row, joined)) {
        std::string expected = entry.Field(0);
        for (int k = 1; k < FieldCount; ++k) expected += "," + entry.Field(k);
        FUZZ_CHECK(joined == expected);
    }
    return 0;
}
