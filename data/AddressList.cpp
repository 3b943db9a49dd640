// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The rows as the commands read and change them.
#include "AddressList.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "ListStore.h"
#include "Prefetch.h"

namespace quorvel {

namespace {
// Bytes for rows whose fields are all empty: the commas between the fields,
// as far as a short-form row with all its fields empty reaches.
constexpr std::array<char, FieldCount> EmptyRowBytes() {
    std::array<char, FieldCount> bytes{};
    for (int i = 0; i + 1 < FieldCount; ++i) bytes[i] = ',';
    return bytes;
}
constexpr std::array<char, FieldCount> kEmpty = EmptyRowBytes();
}  // namespace

AddressList::AddressList() : store_(std::make_unique<Store>()) {}
AddressList::~AddressList() = default;

std::string_view AddressList::Field(size_t row, int i) const {
    if (i < 0 || i >= FieldCount) return std::string_view();
    return FieldOf(rows_[row], i);
}

AddressEntry AddressList::Entry(size_t row) const {
    AddressEntry e;
    for (int i = 0; i < FieldCount; ++i) e.Field(i) = std::string(Field(row, i));
    return e;
}

AddressList::Row AddressList::MakeRow(const std::string_view (&fields)[FieldCount]) {
    size_t total = 0;
    for (const auto& f : fields) total += f.size();
    if (total > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();  // more than a row can hold
    Row row;
    if (total + FieldCount - 1 < kLongRow) {
        // Short form, written the way a line of the file reads: the fields
        // joined by commas.
        char* p = total == 0 ? const_cast<char*>(kEmpty.data()) : store_->Allocate(total + FieldCount - 1);
        row.data = p;
        unsigned at = 0;
        for (int i = 0; i < FieldCount; ++i) {
            if (!fields[i].empty()) std::memcpy(p + at, fields[i].data(), fields[i].size());
            at += static_cast<unsigned>(fields[i].size());
            row.end[i] = static_cast<uint8_t>(at);
            if (i + 1 < FieldCount && total != 0) p[at] = ',';
            ++at;
        }
        return row;
    }
    auto* l = reinterpret_cast<LongRow*>(store_->Allocate(sizeof(LongRow), alignof(LongRow)));
    char* p = store_->Allocate(total);
    uint32_t at = 0;
    for (int i = 0; i < FieldCount; ++i) {
        if (!fields[i].empty()) std::memcpy(p + at, fields[i].data(), fields[i].size());
        l->start[i] = at;
        at += static_cast<uint32_t>(fields[i].size());
        l->end[i] = at;
    }
    l->bytes = p;
    row.data = reinterpret_cast<const char*>(l);
    row.end[FieldCount - 1] = kLongRow;
    return row;
}

size_t AddressList::AppendEmpty() {
    const size_t at = rows_.size();
    if (observer_) observer_->RowsAboutToBeAppended(at, 1);
    rows_.push_back(Row{});
    if (observer_) observer_->RowsAppended();
    return at;
}

void AddressList::Delete(size_t row) {
    if (observer_) observer_->RowAboutToBeRemoved(row);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    if (observer_) observer_->RowRemoved();
}

void AddressList::Clear() {
    if (observer_) observer_->AboutToReset();
    rows_.clear();
    rows_.shrink_to_fit();
    if (pending_.empty()) store_->Release();
    if (observer_) observer_->ResetDone();
}

bool AddressList::StoreEntry(size_t row, const AddressEntry& entry, SortState sort) {
    const bool renamed = Name(row) != std::string_view(entry.Name);
    std::string_view fields[FieldCount];
    for (int i = 0; i < FieldCount; ++i) fields[i] = entry.Field(i);
    rows_[row] = MakeRow(fields);
    if (observer_) observer_->RowChanged(row);
    // The row holds all its fields now; only then may the list re-sort.
    if (renamed) Resort(row, sort);
    return renamed;
}

bool AddressList::SetName(size_t row, std::string_view name, SortState sort) {
    if (Name(row) == name) return false;
    std::string_view fields[FieldCount];
    for (int i = 0; i < FieldCount; ++i) fields[i] = Field(row, i);
    std::string copy(name);  // `name` may point into the row's own bytes
    fields[0] = copy;
    rows_[row] = MakeRow(fields);
    if (observer_) observer_->RowChanged(row);
    Resort(row, sort);
    return true;
}

bool AddressList::JoinedFields(size_t row, std::string_view& line) const {
    // Writers go through the rows in order, and the rows' bytes lie all over
    // the store: ask for those of a later row now, so they are there when
    // that row's turn comes.
    constexpr size_t kAhead = 16;
    if (row + kAhead < rows_.size()) {
        if (const char* ahead = rows_[row + kAhead].data) {
            Prefetch(ahead);
            Prefetch(ahead + 64);
        }
    }
    const Row& r = rows_[row];
    if (r.data == nullptr || r.end[FieldCount - 1] == kLongRow) return false;
    for (int k = 0; k < FieldCount - 1; ++k)
        if (r.data[r.end[k]] != ',') return false;
    line = std::string_view(r.data, r.end[FieldCount - 1]);
    return true;
}

}  // namespace quorvel
