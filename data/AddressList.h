#pragma once
// The list of address entries in display order. Rows have no identity but
// their position. The list re-sorts itself only at the moments the ordering
// rules name: when a row's name is set to a different text (once all its
// fields are stored) and when asked to by a column click.
//
// Fields are kept in a few large blocks of bytes rather than one string per
// field, so a million rows stay small and quick to move.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AddressEntry.h"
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

    // Field i (0..7) of a row. A row appended by AppendEmpty and not yet
    // stored holds an empty name and no other fields; reading them gives "".
    std::string_view Field(size_t row, int i) const;
    std::string_view Name(size_t row) const { return Field(row, FieldName); }
    AddressEntry Entry(size_t row) const;
    // False for a row that AppendEmpty added and nothing has stored yet.
    bool HasFields(size_t row) const;

    // Appends a new empty row at the end (no re-sort) and returns its position.
    size_t AppendEmpty();
    // Deletes one row; the others keep their order.
    void Delete(size_t row);
    // Removes every row.
    void Clear();

    // Stores all eight fields of a row: fields 1..7 first, then the name.
    // When the name differs (byte for byte) from the one the row held, the
    // list is re-sorted once, after all eight fields are stored.
    // Returns true when it re-sorted.
    bool StoreEntry(size_t row, const AddressEntry& entry, SortState sort);
    // Sets only the name (in-place rename); re-sorts when it changed.
    bool SetName(size_t row, std::string_view name, SortState sort);

    // A full stable re-sort of all rows by `sort` (the column click).
    void Sort(SortState sort);

    // Bulk load for the file reader. Rows appended between BeginAppend and
    // EndAppend are not part of the list (Count, observers) until EndAppend,
    // which adds them at the end and places them as one full re-sort after
    // every row with a non-empty name would: the rows up to the last one with
    // a name are sorted stably by `sort`, trailing rows with empty names stay
    // at the end in their order.
    void BeginAppend(size_t expectedBytes = 0);
    void AppendFields(const std::string_view (&fields)[FieldCount]);
    void EndAppend(SortState sort);

private:
    // Field k of a row is data[k == 0 ? 0 : end[k-1], end[k]).
    // data == nullptr marks a row that AppendEmpty added and nothing stored.
    struct Row {
        const char* data = nullptr;
        uint32_t end[FieldCount] = {};
    };
    struct Store;
    Row MakeRow(const std::string_view (&fields)[FieldCount]);
    void SortPrefix(size_t count, SortState sort);
    void Resort(size_t row, SortState sort);
    // Stable order of rows [0, count) by `sort`: newToOld positions.
    std::vector<uint32_t> SortedOrder(const std::vector<Row>& rows, size_t count, SortState sort) const;
    void ApplyOrder(std::vector<Row>& rows, const std::vector<uint32_t>& newToOld);

    std::vector<Row> rows_;
    std::vector<Row> pending_;  // rows of an unfinished bulk load
    std::unique_ptr<Store> store_;
    ListObserver* observer_ = nullptr;
};

}  // namespace quorvel
