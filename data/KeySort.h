#pragma once
// The stable sort behind every re-sort of the list, for its own use.
//
// Each key is read once per sort into a 64-bit number that orders exactly as
// the byte comparison does as far as its first seven bytes go: those bytes
// big-endian, zero-filled, and in the lowest byte the number of bytes when
// the key is shorter than eight, or 8 when it goes on. The numbers are
// sorted by a radix sort, which keeps equal numbers in position order, so
// the result is that of a stable sort. Rows whose numbers are equal and
// whose keys go on are then sorted among themselves by their next seven
// bytes, and so on.
//
// The work is split between two threads where the machine has two cores;
// each thread's share is fixed by position, so the result never depends on
// timing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "BigMemory.h"
#include "Ordering.h"
#include "Parallel.h"

namespace quorvel::keysort {

#pragma pack(push, 4)
struct Item {
    uint64_t key;
    uint32_t index;
};
#pragma pack(pop)
static_assert(sizeof(Item) == 12, "items are packed: a million of them are sorted at once");

inline uint64_t KeyAt(std::string_view text, size_t offset) {
    const size_t left = text.size() - offset;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data()) + offset;
    if (left >= 8) {
        uint64_t raw;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(&raw, p, 8);
        raw = __builtin_bswap64(raw);
#else
        raw = 0;
        for (int j = 0; j < 8; ++j) raw = raw << 8 | p[j];
#endif
        return (raw & ~uint64_t(0xFF)) | 8;
    }
    uint64_t k = 0;
    for (size_t j = 0; j < left; ++j) k |= uint64_t(p[j]) << (56 - 8 * j);
    return k | left;
}

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

inline bool TwoThreads(size_t n) { return SecondCore() && n >= (size_t(1) << 15); }

// The radix sort takes the 64-bit numbers in six digits of 11 bits.
constexpr int kDigits = 6;
constexpr int kDigitBits = 11;
constexpr size_t kBuckets = size_t(1) << kDigitBits;
// How often each value of each digit occurs, in the two halves of the items.
struct Counts {
    uint32_t of[2][kDigits][kBuckets];
};

inline unsigned Digit(uint64_t key, int d) { return static_cast<unsigned>(key >> (kDigitBits * d)) & (kBuckets - 1); }

inline void Count(const Item* items, size_t n, uint32_t (&count)[kDigits][kBuckets]) {
    std::memset(count, 0, sizeof count);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t k = items[i].key;
        for (int d = 0; d < kDigits; ++d) ++count[d][Digit(k, d)];
    }
}

// Sorts items[0, n) by key, keeping the order of equal keys, using
// scratch[0, n). `counts` holds the counts of each digit of the keys in
// items[0, n/2) and items[n/2, n). Returns where the result is (items or
// scratch). Bytes that are the same in every key cost nothing.
inline Item* RadixSort(Item* items, Item* scratch, size_t n, const Counts& counts, bool parallel) {
    const auto& half = counts.of;
    const bool two = parallel && TwoThreads(n);
    const size_t mid = n / 2;
    Item* from = items;
    Item* to = scratch;
    bool moved = false;
    std::vector<uint32_t> part[2] = {std::vector<uint32_t>(kBuckets), std::vector<uint32_t>(kBuckets)};
    std::vector<size_t> start[2] = {std::vector<size_t>(kBuckets), std::vector<size_t>(kBuckets)};
    for (int d = 0; d < kDigits; ++d) {
        bool trivial = false;
        for (size_t b = 0; b < kBuckets; ++b) {
            const size_t c = size_t(half[0][d][b]) + half[1][d][b];
            if (c == n) trivial = true;
            if (c != 0) break;
        }
        if (trivial) continue;
        // The counts of this digit in the two halves of the current order;
        // the first half's items of a bucket go before the second half's,
        // which keeps the sort stable.
        if (!moved) {
            // nothing has moved yet: the counts taken with the keys hold
            std::copy(half[0][d], half[0][d] + kBuckets, part[0].begin());
            std::copy(half[1][d], half[1][d] + kBuckets, part[1].begin());
        } else {
            Both(two, [&](int h) {
                std::fill(part[h].begin(), part[h].end(), 0);
                const size_t lo = h == 0 ? 0 : mid, hi = h == 0 ? mid : n;
                for (size_t i = lo; i < hi; ++i) ++part[h][Digit(from[i].key, d)];
            });
        }
        size_t at = 0;
        for (size_t b = 0; b < kBuckets; ++b) {
            start[0][b] = at;
            start[1][b] = at + part[0][b];
            at += size_t(part[0][b]) + part[1][b];
        }
        Both(two, [&](int h) {
            size_t* s = start[h].data();
            const size_t lo = h == 0 ? 0 : mid, hi = h == 0 ? mid : n;
            for (size_t i = lo; i < hi; ++i) to[s[Digit(from[i].key, d)]++] = from[i];
        });
        std::swap(from, to);
        moved = true;
    }
    return from;
}

// Items [at, at + n) of a sorted array whose keys are equal and go on.
struct Run {
    size_t at, n;
};

// Gives the items of `runs` (count of them, within `items`) their keys from
// byte `offset` on. The items are in key order, so their rows and the rows'
// bytes lie all over memory: for the item a little further on, in whichever
// run, the row is asked for first (`touch`), and its bytes a little later.
template <class KeyOf, class Touch>
void ReKey(Item* items, const Run* runs, size_t count, size_t offset, uint64_t flip, const KeyOf& keyOf,
           const Touch& touch) {
    struct Cursor {
        size_t run = 0, item = 0;
    };
    const auto advance = [&](Cursor& c) {
        if (c.run < count && ++c.item >= runs[c.run].n) {
            ++c.run;
            c.item = 0;
        }
    };
    constexpr size_t kBytesAhead = 24, kRowsAhead = 48;
    Cursor bytes, rows;
    for (size_t k = 0; k < kBytesAhead; ++k) advance(bytes);
    for (size_t k = 0; k < kRowsAhead; ++k) advance(rows);
    for (size_t r = 0; r < count; ++r) {
        Item* run = items + runs[r].at;
        for (size_t i = 0; i < runs[r].n; ++i) {
            if (rows.run < count) touch(items[runs[rows.run].at + rows.item].index);
            if (bytes.run < count) Prefetch(keyOf(items[runs[bytes.run].at + bytes.item].index).data() + offset);
            advance(rows);
            advance(bytes);
            run[i].key = KeyAt(keyOf(run[i].index), offset) ^ flip;
        }
    }
}

// Orders a run of items in position order whose keys agree in their first
// `offset` bytes, all go on beyond them, and whose numbers hold the next
// bytes (ReKey). `scratch` has room for n items.
template <class KeyOf, class Touch>
void SortRun(Item* run, size_t n, size_t offset, uint64_t flip, int direction, const KeyOf& keyOf, const Touch& touch,
             Item* scratch) {
    if (n >= 1024) {
        const auto counts = std::make_unique<Counts>();
        Count(run, n / 2, counts->of[0]);
        Count(run + n / 2, n - n / 2, counts->of[1]);
        // In position order already, so a stable sort by number leaves equal
        // numbers in position order.
        Item* sorted = RadixSort(run, scratch, n, *counts, false);
        if (sorted != run) std::memcpy(run, sorted, n * sizeof(Item));
    } else if (n == 2) {
        // the commonest run: in position order, so one look decides
        if (run[1].key < run[0].key) std::swap(run[0], run[1]);
    } else {
        std::sort(run, run + n, [](const Item& a, const Item& b) {
            return a.key != b.key ? a.key < b.key : a.index < b.index;
        });
    }
    const size_t next = offset + 7;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && run[j].key == run[i].key) ++j;
        if (j - i > 1 && ((run[i].key ^ flip) & 0xFF) == 8) {
            if (next >= 64) {
                // Keys that agree for long: compare the rest directly.
                std::sort(run + i, run + j, [&](const Item& a, const Item& b) {
                    const int c = CompareKeys(keyOf(a.index).substr(next), keyOf(b.index).substr(next), direction);
                    return c != 0 ? c < 0 : a.index < b.index;
                });
            } else {
                const Run sub{i, j - i};
                ReKey(run, &sub, 1, next, flip, keyOf, touch);
                SortRun(run + i, j - i, next, flip, direction, keyOf, touch, scratch + i);
            }
        }
        i = j;
    }
}

// The working memory of a sort: the items, and a spare array that holds
// the items being sorted, and afterwards `spareBytes` bytes per item for the
// caller.
class Space {
public:
    explicit Space(size_t spareBytes = 0) : spareBytes_(std::max(spareBytes, sizeof(Item))) {}
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;
    ~Space() { Release(); }

    // Room for n items; the contents are not kept.
    void Reserve(size_t n) {
        if (n <= cap_) return;
        Release();
        items_ = static_cast<Item*>(BigAlloc(n * sizeof(Item)));
        try {
            spare_ = BigAlloc(n * spareBytes_);
        } catch (...) {
            BigFree(items_, n * sizeof(Item));
            items_ = nullptr;
            throw;
        }
        cap_ = n;
    }
    void Release() {
        BigFree(items_, cap_ * sizeof(Item));
        BigFree(spare_, cap_ * spareBytes_);
        items_ = nullptr;
        spare_ = nullptr;
        cap_ = 0;
    }
    Item* Items() const { return items_; }
    // While sorting: the items to sort into.
    Item* Scratch() const { return static_cast<Item*>(spare_); }
    // Afterwards: all of it.
    void* Spare() const { return spare_; }

private:
    size_t spareBytes_;
    Item* items_ = nullptr;
    void* spare_ = nullptr;
    size_t cap_ = 0;
};

// Sorts positions [0, n) stably by their keys (`keyOf(position)`, a
// string_view; `touch(position)` asks for the memory keyOf reads first),
// ascending for direction +1 and descending for -1. Returns
// the n items in their new order, in space.Items(): item i's index is the
// position that goes to place i. The spare array is free again afterwards.
template <class KeyOf, class Touch>
const Item* StableOrder(size_t n, int direction, const KeyOf& keyOf, const Touch& touch, Space& space) {
    const uint64_t flip = direction < 0 ? ~uint64_t(0) : 0;
    const bool two = TwoThreads(n);
    const size_t mid = n / 2;
    space.Reserve(n);
    Item* items = space.Items();
    const auto counts = std::make_unique<Counts>();
    Both(two, [&](int h) {
        const size_t lo = h == 0 ? 0 : mid, hi = h == 0 ? mid : n;
        // The keys lie all over the store: ask for them a little ahead.
        constexpr size_t kAhead = 32;
        for (size_t i = lo; i < hi; ++i) {
            if (i + kAhead < hi) Prefetch(keyOf(static_cast<uint32_t>(i + kAhead)).data());
            const std::string_view k = keyOf(static_cast<uint32_t>(i));
            items[i] = Item{KeyAt(k, 0) ^ flip, static_cast<uint32_t>(i)};
        }
        Count(items + lo, hi - lo, counts->of[h]);
    });
    Item* scratch = space.Scratch();
    if (RadixSort(items, scratch, n, *counts, true) == scratch) std::memcpy(items, scratch, n * sizeof(Item));
    Item* sorted = items;

    // Equal numbers of keys that go on, sorted further by their next bytes;
    // each run has the scratch items at its own place, so the two threads
    // share nothing. The runs are split where half of their items
    // lie.
    std::vector<Run> runs;
    size_t inRuns = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        while (j < n && sorted[j].key == sorted[i].key) ++j;
        if (j - i > 1 && ((sorted[i].key ^ flip) & 0xFF) == 8) {
            runs.push_back(Run{i, j - i});
            inRuns += j - i;
        }
        i = j;
    }
    size_t split = 0;
    for (size_t seen = 0; split < runs.size() && seen < inRuns / 2; ++split) seen += runs[split].n;
    Both(two && inRuns >= (size_t(1) << 15), [&](int h) {
        const size_t lo = h == 0 ? 0 : split, hi = h == 0 ? split : runs.size();
        if (lo == hi) return;
        ReKey(sorted, runs.data() + lo, hi - lo, 7, flip, keyOf, touch);
        for (size_t r = lo; r < hi; ++r)
            SortRun(sorted + runs[r].at, runs[r].n, 7, flip, direction, keyOf, touch, scratch + runs[r].at);
    });
    return sorted;
}

}  // namespace quorvel::keysort
