// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list of address entries in display order. Rows have no identity but
// their position. The list re-sorts itself only at the moments the ordering
// rules name: when a row's name is set to a different text (once all its
// fields are stored) and when asked to by a column click.
//
// Fields are kept in a few large blocks of bytes rather than one string per
// field, so a million rows stay small and quick to move: a file's lines stay
// where the reader put them, and a row is 16 bytes that point into them. A
// re-sort reads each row's key once (KeySort.h) rather than at every
// comparison; the order it makes is the one a stable sort by the ordering
// rule makes.
//
// This is the face the commands see, and the address file's writer
// (JoinedFields). The address file's reader fills the list through
// ListLoader.h, straight into those blocks.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AddressEntry.h"
#include "BigMemory.h"
#include "DocumentState.h"

namespace quorvel {

// Hears every change of the list before and after it happens, so an item
// model can announce exact changes to its views.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    virtual void RowsAboutToBeAppended(size_t first, size_t count) { (void)first; (void)count; }
    virtual void RowsAppended() {}
    virtual void RowAboutToBeRemoved(size_t row) { (void)row; }
    virtual void RowRemoved() {}
    virtual void AboutToReset() {}
    virtual void ResetDone() {}
    virtual void RowChanged(size_t row) { (void)row; }
    virtual void AboutToReorder() {}
    // newToOld[i] is the position row i held before the re-sort.
    virtual void Reordered(const std::vector<uint32_t>& newToOld) { (void)newToOld; }
};

class AddressList {
public:
    AddressList();
    ~AddressList();
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;

    void SetObserver(ListObserver* observer) { observer_ = observer; }

    size_t Count() const { return rows_.size(); }

    // Field i (0 to FieldCount - 1) of a row. A row appended by AppendEmpty
    // and not yet stored holds an empty name and no other fields; reading
    // them gives "".
    std::string_view Field(size_t row, int i) const;
    std::string_view Name(size_t row) const { return Field(row, FieldName); }
    AddressEntry Entry(size_t row) const;

    // Appends a new empty row at the end (no re-sort) and returns its position.
    size_t AppendEmpty();
    // Deletes one row; the others keep their order.
    void Delete(size_t row);
    // Removes every row.
    void Clear();

    // Stores every field of a row. When the name differs (byte for byte)
    // from the one the row held, the list is re-sorted once, after all the
    // fields are stored.
    // Returns true when it re-sorted.
    bool StoreEntry(size_t row, const AddressEntry& entry, SortState sort);
    // Sets only the name (in-place rename); re-sorts when it changed.
    bool SetName(size_t row, std::string_view name, SortState sort);

    // A full stable re-sort of all rows by `sort` (the column click).
    void Sort(SortState sort);

    // For the address file's writer, which goes through the rows in order:
    // the row's fields joined by commas, when the list holds them as one
    // piece like that (true), so the line is copied at once; false when
    // they must be written field by field.
    bool JoinedFields(size_t row, std::string_view& line) const;

private:
    friend class ListLoader;

    // A row is a pointer and a byte per field. Short form: field k is
    // data[k == 0 ? 0 : end[k-1] + 1, end[k]), the fields in order with one
    // byte between them, which is how a line read from a file lies in memory. Rows whose last end would not fit
    // in a byte point to a LongRow instead (end[FieldCount - 1] == kLongRow).
    // data == nullptr marks a row that AppendEmpty added and nothing stored.
    struct Row {
        const char* data = nullptr;
        uint8_t end[FieldCount] = {};
    };
    // A pointer and one byte per field end: 16 bytes for eight fields, so a
    // million rows sort in 16 MB. More fields make the row larger (and the
    // sort slower), not wrong.
    static_assert(FieldCount != 8 || sizeof(Row) == 16, "eight fields make a row of 16 bytes");
    struct LongRow;
    struct Store;
    using Rows = std::vector<Row, BigAllocator<Row>>;
    // ListStore.h: inline, as a sort reads the keys through it.
    static inline std::string_view FieldOf(const Row& r, int i);
    Row MakeRow(const std::string_view (&fields)[FieldCount]);
    // Sorts rows[0, count) stably by `sort` and reports it (when the rows
    // are the list's own).
    void SortPrefix(Rows& rows, size_t count, SortState sort);
    void Resort(size_t row, SortState sort);

    Rows rows_;
    Rows pending_;  // rows of an unfinished bulk load
    std::unique_ptr<Store> store_;
    ListObserver* observer_ = nullptr;
};

}  // namespace quorvel
