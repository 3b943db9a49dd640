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

    // Field i (0..7) of a row. A row appended by AppendEmpty and not yet
    // stored holds an empty name and no other fields; reading them gives "".
    std::string_view Field(size_t row, int i) const;
    std::string_view Name(size_t row) const { return Field(row, FieldName); }
    AddressEntry Entry(size_t row) const;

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

    // Bulk loading straight into the field store, so a file's bytes are
    // copied once. Room gives at least `n` writable bytes (their number in
    // `size`) that stay where they are as long as rows point into them.
    // AppendSeparated adds a row whose bytes lie there: field k is
    // data[k == 0 ? 0 : ends[k-1] + 1, ends[k]), one byte between each field
    // and the next; data[ends[7]] must be readable. Only between BeginAppend
    // and EndAppend.
    // Room may be called from two threads at once.
    char* Room(size_t n, size_t& size);
    void AppendSeparated(const char* data, const uint32_t (&ends)[FieldCount]);
    // The memory of the Room that begins at `room` after `used` (the end of
    // the last line kept; outside the room: all of it) goes back to the
    // system.
    void ReleaseRoomAfter(const char* room, const char* used);

    // Rows of a bulk load made on another thread, from lines that come
    // after those appended so far, while this thread appends its own.
    // AppendSeparated into a batch touches nothing but the batch.
    class Batch;
    static void AppendSeparated(Batch& batch, const char* data, const uint32_t (&ends)[FieldCount]);
    // Appends the batch's rows after those appended so far, emptying it.
    void AppendBatch(Batch& batch);

    // The row's eight fields joined by commas, when the list holds them as
    // one piece like that (true), so a writer can copy the line at once.
    bool JoinedFields(size_t row, std::string_view& line) const;

private:
    // A row in 16 bytes. Short form: field k is data[k == 0 ? 0 : end[k-1] + 1,
    // end[k]), the fields in order with one byte between them, which is how a
    // line read from a file lies in memory. Rows whose last end would not fit
    // in a byte point to a LongRow instead (end[7] == kLongRow).
    // data == nullptr marks a row that AppendEmpty added and nothing stored.
    struct Row {
        const char* data = nullptr;
        uint8_t end[FieldCount] = {};
    };
    struct LongRow;
    struct Store;
    using Rows = std::vector<Row, BigAllocator<Row>>;
    static std::string_view FieldOf(const Row& r, int i);
    // The short-form row of a line whose fields end at `ends` (a long one
    // only marked as such).
    static Row SeparatedRow(const char* data, const uint32_t (&ends)[FieldCount]);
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

class AddressList::Batch {
public:
    // `expectedBytes`: about how many bytes its lines hold (0: unknown).
    explicit Batch(size_t expectedBytes = 0);
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    friend class AddressList;
    struct LongEnds {
        uint32_t ends[FieldCount];
    };
    Rows rows;
    std::vector<LongEnds> longEnds;  // of its rows too long for the short form, in order
};

}  // namespace quorvel
