// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Address entries for the data tests and the fuzz targets (no GoogleTest
// here).
#include <string>
#include <vector>

#include "AddressEntry.h"
#include "AddressFile.h"
#include "AddressList.h"
#include "ListLoader.h"
#include "../PrintTo.h"

namespace quorvel::test {

// An entry written as its fields in column order; fields not given stay
// empty.
inline AddressEntry Entry(const std::vector<std::string>& fields) {
    AddressEntry e;
    for (size_t i = 0; i < fields.size(); ++i) e.Field(static_cast<int>(i)) = fields[i];
    return e;
}

// The entry a line of a file stands for, split by GetField.
inline AddressEntry EntryOfLine(std::string_view line) {
    AddressEntry e;
    for (int k = 0; k < FieldCount; ++k) e.Field(k) = std::string(GetField(line, k));
    return e;
}

// The rows of a list, in display order.
inline std::vector<AddressEntry> Rows(const AddressList& list) {
    std::vector<AddressEntry> rows;
    rows.reserve(list.Count());
    for (size_t i = 0; i < list.Count(); ++i) rows.push_back(list.Entry(i));
    return rows;
}

// The bytes of a file holding these rows: fields joined by commas, CR LF.
inline std::string Joined(const std::vector<AddressEntry>& rows) {
    std::string bytes;
    for (const auto& e : rows) {
        for (int k = 0; k < FieldCount; ++k) {
            if (k > 0) bytes.push_back(',');
            bytes += e.Field(k);
        }
        bytes += "\r\n";
    }
    return bytes;
}

// Fills `list` with `rows` the way a file's reading does, then placed by
// `sort` (the default leaves the order as given).
inline void Load(AddressList& list, const std::vector<AddressEntry>& rows, SortState sort = SortState{}) {
    ListLoader load(list);
    load.BeginAppend();
    for (const AddressEntry& e : rows) {
        std::string_view fields[FieldCount];
        for (int k = 0; k < FieldCount; ++k) fields[k] = e.Field(k);
        load.AppendFields(fields);
    }
    load.EndAppend(sort);
}

// Entries with only a name each.
inline std::vector<AddressEntry> Named(const std::vector<std::string>& names) {
    std::vector<AddressEntry> rows;
    for (const std::string& n : names) rows.push_back(Entry({n}));
    return rows;
}

}  // namespace quorvel::test
