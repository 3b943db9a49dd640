#include "AddressList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#include "KeySort.h"
#include "Ordering.h"

namespace quorvel {

namespace {
constexpr size_t kChunk = 1 << 20;
constexpr uint8_t kLongRow = 0xFF;
// Bytes for rows whose fields are all empty; a short-form row reaches up to
// seven bytes past its start.
const char kEmpty[FieldCount] = {',', ',', ',', ',', ',', ',', ',', 0};
}  // namespace

// A row whose fields do not fit the short form.
struct AddressList::LongRow {
    const char* bytes;
    uint32_t start[FieldCount];
    uint32_t end[FieldCount];
};

// Field bytes live in large chunks that never move, so rows can point into
// them. Text replaced by an edit stays behind until the list is cleared;
// edits come at typing speed, so that waste stays small.
struct AddressList::Store {
    struct Chunk {
        char* p;
        size_t size;
    };
    std::vector<Chunk> chunks;
    std::mutex mutex;  // over chunks
    char* cur = nullptr;
    size_t left = 0;

    ~Store() { Release(); }

    char* NewChunk(size_t size) {
        // The two halves of a file being read ask for room at the same time.
        std::lock_guard<std::mutex> lock(mutex);
        chunks.reserve(chunks.size() + 1);
        char* p = static_cast<char*>(BigAlloc(size));  // not zeroed: pages are touched only when written
        chunks.push_back(Chunk{p, size});
        return p;
    }
    char* Allocate(size_t n, size_t align = 1) {
        size_t pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(cur)) & (align - 1);
        if (n + pad > left) {
            const size_t size = std::max(n + align, kChunk);
            cur = NewChunk(size);
            left = size;
            pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(cur)) & (align - 1);
        }
        char* p = cur + pad;
        cur += n + pad;
        left -= n + pad;
        return p;
    }
    // A chunk of its own for a bulk load; the edits' chunk stays current.
    char* Room(size_t n, size_t& size) {
        // Room to spare after the end, where short-form rows of a last line
        // with missing fields point to.
        constexpr size_t kSlack = 16;
        char* p = NewChunk(n + kSlack);
        size = n;
        return p;
    }
    void ReleaseRoomAfter(const char* p, const char* used) {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = chunks.size(); i > 0; --i) {
            const Chunk& c = chunks[i - 1];
            if (c.p != p) continue;
            const bool inside = used >= c.p && used <= c.p + c.size;
            BigTrim(c.p, c.size, inside ? static_cast<size_t>(used - c.p) : 0);
            return;
        }
    }
    void Release() {
        for (const Chunk& c : chunks) BigFree(c.p, c.size);
        chunks.clear();
        cur = nullptr;
        left = 0;
    }
};

AddressList::AddressList() : store_(std::make_unique<Store>()) {}
AddressList::~AddressList() = default;

std::string_view AddressList::FieldOf(const Row& r, int i) {
    if (r.data == nullptr) return std::string_view();
    if (r.end[FieldCount - 1] != kLongRow) {
        const unsigned start = i == 0 ? 0u : r.end[i - 1] + 1u;
        return std::string_view(r.data + start, r.end[i] - start);
    }
    const LongRow& l = *reinterpret_cast<const LongRow*>(r.data);
    return std::string_view(l.bytes + l.start[i], l.end[i] - l.start[i]);
}

std::string_view AddressList::Field(size_t row, int i) const {
    if (i < 0 || i >= FieldCount) return std::string_view();
    return FieldOf(rows_[row], i);
}

bool AddressList::JoinedFields(size_t row, std::string_view& line) const {
    // Writers go through the rows in order, and the rows' bytes lie all over
    // the store: ask for those of a later row now, so they are there when
    // that row's turn comes.
    constexpr size_t kAhead = 16;
    if (row + kAhead < rows_.size()) {
        if (const char* ahead = rows_[row + kAhead].data) {
            keysort::Prefetch(ahead);
            keysort::Prefetch(ahead + 64);
        }
    }
    const Row& r = rows_[row];
    if (r.data == nullptr || r.end[FieldCount - 1] == kLongRow) return false;
    for (int k = 0; k < FieldCount - 1; ++k)
        if (r.data[r.end[k]] != ',') return false;
    line = std::string_view(r.data, r.end[FieldCount - 1]);
    return true;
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
        char* p = total == 0 ? const_cast<char*>(kEmpty) : store_->Allocate(total + FieldCount - 1);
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
    const std::string_view fields[FieldCount] = {entry.Name, entry.VName, entry.Str, entry.PLZ,
                                                 entry.Tel,  entry.Handy, entry.Geb, entry.Email};
    rows_[row] = MakeRow(fields);
    if (observer_) observer_->RowChanged(row);
    // The row holds all eight fields now; only then may the list re-sort.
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

void AddressList::Sort(SortState sort) { SortPrefix(rows_, rows_.size(), sort); }

void AddressList::SortPrefix(Rows& rows, size_t count, SortState sort) {
    if (count < 2 || sort.Column < 0 || sort.Column >= FieldCount) return;
    const int k = sort.Column;
    const Row* r = rows.data();
    // A file saved in this order, the commonest one opened, is in it
    // already: one look at each pair of neighbours shows that no row would
    // move. Any other list shows a pair out of order within its first rows,
    // and then the sort moves at least that pair.
    size_t inOrder = 1;
    while (inOrder < count && CompareKeys(FieldOf(r[inOrder - 1], k), FieldOf(r[inOrder], k), sort.Direction) <= 0)
        ++inOrder;
    if (inOrder == count) return;
    // The working memory lasts for this sort only: kept, it would add as
    // much as the rows take to the memory of a loaded list.
    keysort::Space space(sizeof(Row));
    const keysort::Item* sorted = keysort::StableOrder(
        count, sort.Direction, [r, k](uint32_t i) { return FieldOf(r[i], k); },
        [r](uint32_t i) { keysort::Prefetch(&r[i]); }, space);
    const bool report = observer_ != nullptr && &rows == &rows_;
    std::vector<uint32_t> order;
    if (report) {
        order.resize(rows.size());
        for (size_t i = 0; i < count; ++i) order[i] = sorted[i].index;
        for (size_t i = count; i < rows.size(); ++i) order[i] = static_cast<uint32_t>(i);
        observer_->AboutToReorder();
    }
    keysort::Place(rows.data(), count, space);
    if (report) observer_->Reordered(order);
}

// A re-sort after one row's name changed. When every other row is in order
// already, as it is after any earlier re-sort, the stable full sort only
// moves that one row: it goes after the rows that compare lower, and after
// the equal rows that stood before it. That is found in one pass; otherwise
// the whole list is sorted.
void AddressList::Resort(size_t row, SortState sort) {
    const size_t n = rows_.size();
    if (n < 2) return;
    if (sort.Column < 0 || sort.Column >= FieldCount) return;
    const int k = sort.Column;
    const int dir = sort.Direction;
    const std::string_view key = FieldOf(rows_[row], k);

    size_t before = 0;  // other rows that go before `row`
    bool first = true;
    std::string_view prevKey;
    for (size_t i = 0; i < n; ++i) {
        if (i == row) continue;
        const std::string_view ki = FieldOf(rows_[i], k);
        if (!first && CompareKeys(prevKey, ki, dir) > 0) {
            Sort(sort);  // the others are out of order
            return;
        }
        first = false;
        prevKey = ki;
        const int c = CompareKeys(ki, key, dir);
        if (c < 0 || (c == 0 && i < row)) ++before;
    }
    if (before == row) return;
    std::vector<uint32_t> order;
    if (observer_) {
        order.resize(n);
        for (size_t i = 0, src = 0; i < n; ++i) {
            if (i == before) {
                order[i] = static_cast<uint32_t>(row);
                continue;
            }
            if (src == row) ++src;
            order[i] = static_cast<uint32_t>(src++);
        }
        observer_->AboutToReorder();
    }
    // One row moves; the others shift by one place.
    const Row moving = rows_[row];
    if (before < row) {
        std::memmove(static_cast<void*>(&rows_[before + 1]), &rows_[before], (row - before) * sizeof(Row));
    } else {
        std::memmove(static_cast<void*>(&rows_[row]), &rows_[row + 1], (before - row) * sizeof(Row));
    }
    rows_[before] = moving;
    if (observer_) observer_->Reordered(order);
}

void AddressList::BeginAppend(size_t expectedBytes) {
    pending_.clear();
    if (expectedBytes > 0) {
        // Address lines are rarely shorter than 16 bytes; the reserve stays
        // untouched address space where it is too large.
        pending_.reserve(expectedBytes / 16 + 16);
    }
}

void AddressList::AppendFields(const std::string_view (&fields)[FieldCount]) {
    pending_.push_back(MakeRow(fields));
}

char* AddressList::Room(size_t n, size_t& size) { return store_->Room(n, size); }

void AddressList::ReleaseRoomAfter(const char* room, const char* used) { store_->ReleaseRoomAfter(room, used); }

AddressList::Row AddressList::SeparatedRow(const char* data, const uint32_t (&ends)[FieldCount]) {
    Row row;
    row.data = data;
    if (ends[FieldCount - 1] < kLongRow) {
        for (int i = 0; i < FieldCount; ++i) row.end[i] = static_cast<uint8_t>(ends[i]);
    } else {
        row.end[FieldCount - 1] = kLongRow;  // the LongRow is still to be made
    }
    return row;
}

void AddressList::AppendSeparated(const char* data, const uint32_t (&ends)[FieldCount]) {
    if (ends[FieldCount - 1] < kLongRow) {
        pending_.push_back(SeparatedRow(data, ends));
        return;
    }
    auto* l = reinterpret_cast<LongRow*>(store_->Allocate(sizeof(LongRow), alignof(LongRow)));
    l->bytes = data;
    for (int i = 0; i < FieldCount; ++i) {
        l->start[i] = i == 0 ? 0 : ends[i - 1] + 1;
        l->end[i] = ends[i];
    }
    Row row;
    row.data = reinterpret_cast<const char*>(l);
    row.end[FieldCount - 1] = kLongRow;
    pending_.push_back(row);
}

AddressList::Batch::Batch(size_t expectedBytes) {
    if (expectedBytes > 0) rows.reserve(expectedBytes / 16 + 16);  // as BeginAppend
}

void AddressList::AppendSeparated(Batch& batch, const char* data, const uint32_t (&ends)[FieldCount]) {
    if (ends[FieldCount - 1] >= kLongRow) {
        // made a long row when the batch is appended: the store is this thread's
        batch.longEnds.emplace_back();
        std::memcpy(batch.longEnds.back().ends, ends, sizeof ends);
    }
    batch.rows.push_back(SeparatedRow(data, ends));
}

void AddressList::AppendBatch(Batch& batch) {
    pending_.reserve(pending_.size() + batch.rows.size());
    size_t longs = 0;
    for (const Row& row : batch.rows) {
        if (row.end[FieldCount - 1] == kLongRow) {
            AppendSeparated(row.data, batch.longEnds[longs++].ends);
        } else {
            pending_.push_back(row);
        }
    }
    Rows().swap(batch.rows);
    std::vector<Batch::LongEnds>().swap(batch.longEnds);
}

void AddressList::EndAppend(SortState sort) {
    if (pending_.empty()) return;
    size_t named = 0;  // rows up to and including the last one with a name
    for (size_t i = pending_.size(); i > 0; --i) {
        if (!FieldOf(pending_[i - 1], FieldName).empty()) {
            named = i;
            break;
        }
    }
    const size_t first = rows_.size();
    if (first == 0) {
        // Place the rows before the views see them: one insertion, no reorder.
        // Rows after the last named one keep their places at the end.
        SortPrefix(pending_, named, sort);
        if (observer_) observer_->RowsAboutToBeAppended(0, pending_.size());
        rows_.swap(pending_);
        pending_.clear();
        pending_.shrink_to_fit();
        if (observer_) observer_->RowsAppended();
        return;
    }
    if (observer_) observer_->RowsAboutToBeAppended(first, pending_.size());
    rows_.insert(rows_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    pending_.shrink_to_fit();
    if (observer_) observer_->RowsAppended();
    if (named > 0) SortPrefix(rows_, first + named, sort);
}

}  // namespace quorvel
