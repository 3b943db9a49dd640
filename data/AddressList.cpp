#include "AddressList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "Ordering.h"

namespace quorvel {

namespace {
constexpr size_t kChunk = 1 << 20;
const char kEmpty[1] = {0};
}  // namespace

// Field bytes live in large chunks that never move, so rows can point into
// them. Text replaced by an edit stays behind until the list is cleared;
// edits come at typing speed, so that waste stays small.
struct AddressList::Store {
    std::vector<std::unique_ptr<char[]>> chunks;
    char* cur = nullptr;
    size_t left = 0;

    char* Allocate(size_t n) {
        if (n > left) {
            const size_t size = std::max(n, kChunk);
            chunks.emplace_back(new char[size]);  // not zeroed: pages are touched only when written
            cur = chunks.back().get();
            left = size;
        }
        char* p = cur;
        cur += n;
        left -= n;
        return p;
    }
    void Reserve(size_t n) {
        if (n > left) {
            chunks.emplace_back(new char[n]);
            cur = chunks.back().get();
            left = n;
        }
    }
    void Release() {
        chunks.clear();
        cur = nullptr;
        left = 0;
    }
};

AddressList::AddressList() : store_(std::make_unique<Store>()) {}
AddressList::~AddressList() = default;

std::string_view AddressList::Field(size_t row, int i) const {
    const Row& r = rows_[row];
    if (r.data == nullptr || i < 0 || i >= FieldCount) return std::string_view();
    const uint32_t start = i == 0 ? 0 : r.end[i - 1];
    return std::string_view(r.data + start, r.end[i] - start);
}

AddressEntry AddressList::Entry(size_t row) const {
    AddressEntry e;
    for (int i = 0; i < FieldCount; ++i) e.Field(i) = std::string(Field(row, i));
    return e;
}

bool AddressList::HasFields(size_t row) const { return rows_[row].data != nullptr; }

AddressList::Row AddressList::MakeRow(const std::string_view (&fields)[FieldCount]) {
    size_t total = 0;
    for (const auto& f : fields) total += f.size();
    if (total > std::numeric_limits<uint32_t>::max()) throw std::length_error("entry too long");
    Row row;
    char* p = total == 0 ? const_cast<char*>(kEmpty) : store_->Allocate(total);
    row.data = p;
    uint32_t at = 0;
    for (int i = 0; i < FieldCount; ++i) {
        if (!fields[i].empty()) std::memcpy(p + at, fields[i].data(), fields[i].size());
        at += static_cast<uint32_t>(fields[i].size());
        row.end[i] = at;
    }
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

void AddressList::Sort(SortState sort) { SortPrefix(rows_.size(), sort); }

void AddressList::SortPrefix(size_t count, SortState sort) {
    if (count < 2) return;
    std::vector<uint32_t> order = SortedOrder(rows_, count, sort);
    order.reserve(rows_.size());
    for (size_t i = count; i < rows_.size(); ++i) order.push_back(static_cast<uint32_t>(i));
    bool identity = true;
    for (size_t i = 0; i < count && identity; ++i) identity = order[i] == i;
    if (identity) return;
    if (observer_) observer_->AboutToReorder();
    ApplyOrder(rows_, order);
    if (observer_) observer_->Reordered(order);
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
    const std::string_view key = Field(row, k);

    size_t before = 0;  // other rows that go before `row`
    bool othersInOrder = true;
    size_t prev = n;
    for (size_t i = 0; i < n; ++i) {
        if (i == row) continue;
        const std::string_view ki = Field(i, k);
        if (prev != n && CompareKeys(Field(prev, k), ki, dir) > 0) {
            othersInOrder = false;
            break;
        }
        prev = i;
        const int c = CompareKeys(ki, key, dir);
        if (c < 0 || (c == 0 && i < row)) ++before;
    }
    if (!othersInOrder) {
        Sort(sort);
        return;
    }
    if (before == row) return;
    std::vector<uint32_t> order(n);
    for (size_t i = 0, src = 0; i < n; ++i) {
        if (i == before) {
            order[i] = static_cast<uint32_t>(row);
            continue;
        }
        if (src == row) ++src;
        order[i] = static_cast<uint32_t>(src++);
    }
    if (observer_) observer_->AboutToReorder();
    ApplyOrder(rows_, order);
    if (observer_) observer_->Reordered(order);
}

std::vector<uint32_t> AddressList::SortedOrder(const std::vector<Row>& rows, size_t count, SortState sort) const {
    std::vector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = static_cast<uint32_t>(i);
    if (sort.Column < 0 || sort.Column >= FieldCount) return order;
    const int k = sort.Column;
    const auto field = [&](uint32_t i) {
        const Row& r = rows[i];
        if (r.data == nullptr) return std::string_view();
        const uint32_t start = k == 0 ? 0 : r.end[k - 1];
        return std::string_view(r.data + start, r.end[k] - start);
    };
    // The first eight bytes of each key, big-endian and zero-filled, decide
    // most comparisons without touching the rows again; equal prefixes fall
    // back to the full key. Ties go by position, which makes the result
    // that of a stable sort.
    struct Key {
        uint64_t prefix;
        uint32_t index;
    };
    std::vector<Key> keys(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string_view f = field(static_cast<uint32_t>(i));
        uint64_t p = 0;
        const size_t m = std::min<size_t>(8, f.size());
        for (size_t j = 0; j < m; ++j) p |= uint64_t(static_cast<unsigned char>(f[j])) << (56 - 8 * j);
        keys[i] = Key{p, static_cast<uint32_t>(i)};
    }
    const int dir = sort.Direction;
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        int c;
        if (a.prefix != b.prefix) {
            c = a.prefix < b.prefix ? -1 : 1;
        } else {
            c = CompareKeys(field(a.index), field(b.index), 1);
        }
        if (c != 0) return dir < 0 ? c > 0 : c < 0;
        return a.index < b.index;
    });
    for (size_t i = 0; i < count; ++i) order[i] = keys[i].index;
    return order;
}

void AddressList::ApplyOrder(std::vector<Row>& rows, const std::vector<uint32_t>& newToOld) {
    // rows[i] becomes the old rows[newToOld[i]], following each cycle once.
    std::vector<bool> done(newToOld.size(), false);
    for (size_t i = 0; i < newToOld.size(); ++i) {
        if (done[i] || newToOld[i] == i) continue;
        const Row first = rows[i];
        size_t j = i;
        while (true) {
            done[j] = true;
            const size_t from = newToOld[j];
            if (from == i) {
                rows[j] = first;
                break;
            }
            rows[j] = rows[from];
            j = from;
        }
    }
}

void AddressList::BeginAppend(size_t expectedBytes) {
    pending_.clear();
    if (expectedBytes > 0) {
        store_->Reserve(expectedBytes);
        // Address lines are rarely shorter than 16 bytes; the reserve stays
        // untouched address space where it is too large.
        pending_.reserve(expectedBytes / 16 + 16);
    }
}

void AddressList::AppendFields(const std::string_view (&fields)[FieldCount]) {
    pending_.push_back(MakeRow(fields));
}

void AddressList::EndAppend(SortState sort) {
    if (pending_.empty()) return;
    size_t named = 0;  // rows up to and including the last one with a name
    for (size_t i = pending_.size(); i > 0; --i) {
        if (pending_[i - 1].end[0] != 0) {
            named = i;
            break;
        }
    }
    const size_t first = rows_.size();
    if (first == 0) {
        // Place the rows before the views see them: one insertion, no reorder.
        if (named > 1) {
            const std::vector<uint32_t> order = SortedOrder(pending_, named, sort);
            std::vector<uint32_t> full(order);
            full.reserve(pending_.size());
            for (size_t i = named; i < pending_.size(); ++i) full.push_back(static_cast<uint32_t>(i));
            ApplyOrder(pending_, full);
        }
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
    if (named > 0) SortPrefix(first + named, sort);
}

}  // namespace quorvel
