// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stable sort behind every re-sort of the list, for its own use.
//
// Each key is read once per sort into a 64-bit number that orders exactly as
// the byte comparison does as far as its first seven bytes go: those bytes
// big-endian, zero-filled, and in the lowest byte the number of bytes when
// the key is shorter than eight, or 8 when it goes on. The numbers are
// sorted by a radix sort that puts equal numbers in position order, so the
// result is that of a stable sort. Rows whose numbers are equal and
// whose keys go on are then sorted among themselves by their next seven
// bytes, and so on.
//
// The work is split between two threads where the machine has two cores;
// each thread's share is fixed by the keys and positions, so the result
// never depends on timing. All of a sort's working memory is one block of
// as many bytes per row as a row takes (Space), the rows put in their new
// order in it as well (Place).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "BigMemory.h"
#include "Ordering.h"
#include "Parallel.h"
#include "Prefetch.h"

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

#ifdef QUORVEL_SORT_ON_ONE_THREAD
// Only for the benchmark that weighs the second thread against one thread.
inline bool TwoThreads(size_t) { return false; }
#else
inline bool TwoThreads(size_t n) { return SecondCore() && n >= (size_t(1) << 15); }
#endif

// The radix sort orders items by number and, among equal numbers, by
// position. Every pair of number and position occurs once, so any order by
// the pair is the one a stable sort by number makes. It needs no second
// array of the items' size: it goes through buckets in place, twelve digits
// of 8 bits (the number's eight from the highest, then the position's
// four), until a bucket fits the sort's spare room, which holds a sixth of
// the items for each thread; such a bucket is sorted through it
// (SortThrough). One look at a bucket's items finds the digits they all
// share, which are passed over; a bucket whose numbers are all equal is
// put in position order by a sort of its own (SortByPosition), since most
// often it was in that order before.
constexpr int kDigits = 12;

inline unsigned DigitOf(const Item& item, int d) {
    return d < 8 ? static_cast<unsigned>(item.key >> (56 - 8 * d)) & 0xFF
                 : static_cast<unsigned>(item.index >> (88 - 8 * d)) & 0xFF;
}

inline bool Before(const Item& a, const Item& b) { return a.key != b.key ? a.key < b.key : a.index < b.index; }

// The bits in which some of items[0, n) differ from the first, of number
// and position: one look at every item finds the digits they all share.
inline Item Differing(const Item* items, size_t n) {
    Item differ{0, 0};
    for (size_t i = 1; i < n; ++i) {
        differ.key |= items[i].key ^ items[0].key;
        differ.index |= items[i].index ^ items[0].index;
    }
    return differ;
}

// One stable pass of a radix sort of from[0, n) into to[0, n) by an 11-bit
// digit.
template <class T, class DigitOf>
void RadixPass(const T* from, T* to, size_t n, const DigitOf& digitOf) {
    uint32_t next[2048] = {};
    for (size_t i = 0; i < n; ++i) ++next[digitOf(from[i])];
    for (uint32_t b = 0, at = 0; b < 2048; ++b) {
        const uint32_t c = next[b];
        next[b] = at;
        at += c;
    }
    for (size_t i = 0; i < n; ++i) to[next[digitOf(from[i])]++] = from[i];
}

// Moves the positions of items[0, n) together at the start of their memory,
// 4 bytes each, and returns them there. Forwards: position i goes to byte
// 4i, below item i's bytes at 12i.
inline uint32_t* PositionsToFront(Item* items, size_t n) {
    char* const bytes = reinterpret_cast<char*>(items);
    for (size_t i = 0; i < n; ++i) {
        uint32_t p;
        std::memcpy(&p, bytes + i * sizeof(Item) + offsetof(Item, index), sizeof p);
        std::memcpy(bytes + i * sizeof p, &p, sizeof p);
    }
    return reinterpret_cast<uint32_t*>(bytes);
}

// Puts items[0, n) into 256 buckets by digit d, or the first digit after it
// that they do not all share; `count` gets the sizes of the buckets.
// Returns the digit taken (kDigits: none was left).
inline int Distribute(Item* items, size_t n, int d, size_t (&count)[256]) {
    const Item differ = Differing(items, n);
    while (d < kDigits && DigitOf(differ, d) == 0) ++d;
    if (d >= 8) return d;  // equal numbers: SortByPosition
    std::fill(count, count + 256, size_t(0));
    for (size_t i = 0; i < n; ++i) ++count[DigitOf(items[i], d)];
    size_t next[256], end[256];
    size_t at = 0;
    for (int b = 0; b < 256; ++b) {
        next[b] = at;
        at += count[b];
        end[b] = at;
    }
    // Each item goes straight to the next free place of its bucket, taking
    // the one it finds there on to that one's bucket.
    for (unsigned b = 0; b < 256; ++b) {
        while (next[b] < end[b]) {
            Item item = items[next[b]];
            unsigned to = DigitOf(item, d);
            while (to != b) {
                std::swap(item, items[next[to]++]);
                to = DigitOf(item, d);
            }
            items[next[b]++] = item;
        }
    }
    return d;
}

// Sorts items whose numbers are all equal by position, most often a
// group that was in position order before the buckets mixed it. The
// positions are moved together at the start of the items' memory, sorted
// there by a radix sort that uses the memory after them, and given their
// number back.
inline void SortByPosition(Item* items, size_t n) {
    const uint64_t key = items[0].key;
    uint32_t* const positions = PositionsToFront(items, n);
    uint32_t* from = positions;
    uint32_t* to = positions + n;
    uint32_t differ = 0;
    for (size_t i = 1; i < n; ++i) differ |= from[i] ^ from[0];
    for (int shift = 0; shift < 32; shift += 11) {
        if (((differ >> shift) & 2047) == 0) continue;
        RadixPass(from, to, n, [shift](uint32_t p) { return (p >> shift) & 2047; });
        std::swap(from, to);
    }
    if (from != positions) std::memcpy(positions, from, n * sizeof(uint32_t));
    // Backwards: item i's bytes from 12i on cover positions i and above.
    char* const bytes = reinterpret_cast<char*>(items);
    for (size_t i = n; i-- > 0;) {
        const Item item{key, positions[i]};
        std::memcpy(bytes + i * sizeof(Item), &item, sizeof item);
    }
}

// Sorts items[0, n) by the pair through scratch[0, n): passes of 11-bit
// digits from the lowest, the position's and then the number's, each one
// stable, passing over the digits all items share. Each pass streams
// through the items without waiting on one load for the next, which is
// what makes it faster than going through buckets in place where there is
// room to spare.
inline void SortThrough(Item* items, size_t n, Item* scratch) {
    const Item differ = Differing(items, n);
    if (differ.key == 0) return SortByPosition(items, n);
    Item* from = items;
    Item* to = scratch;
    for (int shift = 0; shift < 32; shift += 11) {
        if (((differ.index >> shift) & 2047) == 0) continue;
        RadixPass(from, to, n, [shift](const Item& x) { return (x.index >> shift) & 2047; });
        std::swap(from, to);
    }
    for (int shift = 0; shift < 64; shift += 11) {
        if (((differ.key >> shift) & 2047) == 0) continue;
        RadixPass(from, to, n, [shift](const Item& x) { return static_cast<unsigned>(x.key >> shift) & 2047; });
        std::swap(from, to);
    }
    if (from != items) std::memcpy(items, from, n * sizeof(Item));
}

// Spare memory for SortThrough: room for `size` items (0: none).
struct Scratch {
    Item* items = nullptr;
    size_t size = 0;
};

// Sorts items[0, n), whose digits before d agree, by the pair: through the
// scratch where it has room, else by buckets in place until it has.
inline void RadixSort(Item* items, size_t n, int d, const Scratch& scratch) {
    // A few hundred items are sorted faster by comparing than by going
    // through 256 buckets.
    if (n <= 256) {
        std::sort(items, items + n, Before);
        return;
    }
    if (n <= scratch.size) return SortThrough(items, n, scratch.items);
    size_t count[256];
    d = Distribute(items, n, d, count);
    if (d == kDigits) return;
    if (d >= 8) return SortByPosition(items, n);
    for (size_t b = 0, at = 0; b < 256; at += count[b++])
        if (count[b] > 1) RadixSort(items + at, count[b], d + 1, scratch);
}

// The same, the buckets of the first digit shared out between two threads
// by where half of the items lie, each with a scratch of its own.
inline void RadixSortItems(Item* items, size_t n, const Scratch (&scratch)[2]) {
    if (!TwoThreads(n)) {
        // one thread: both scratches, which lie one after the other
        RadixSort(items, n, 0, Scratch{scratch[0].items, scratch[0].size + scratch[1].size});
        return;
    }
    size_t count[256];
    const int d = Distribute(items, n, 0, count);
    if (d == kDigits) return;
    if (d >= 8) return SortByPosition(items, n);
    size_t split = 0, below = 0;
    while (split < 256 && below + count[split] / 2 < n / 2) below += count[split++];
    Both(true, [&](int h) {
        size_t at = h == 0 ? 0 : below;
        for (size_t b = h == 0 ? 0 : split; b < (h == 0 ? split : 256); at += count[b++])
            if (count[b] > 1) RadixSort(items + at, count[b], d + 1, scratch[h]);
    });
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
// bytes (ReKey).
template <class KeyOf, class Touch>
void SortRun(Item* run, size_t n, size_t offset, uint64_t flip, int direction, const KeyOf& keyOf, const Touch& touch,
             const Scratch& scratch) {
    if (n == 2) {
        // the commonest run: in position order, so one look decides
        if (run[1].key < run[0].key) std::swap(run[0], run[1]);
    } else {
        RadixSort(run, n, 0, scratch);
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
                SortRun(run + i, j - i, next, flip, direction, keyOf, touch, scratch);
            }
        }
        i = j;
    }
}

// The working memory of a sort: one block with a slot of `slotBytes` (at
// least an item's) for each position. The sort keeps its items at its start
// and uses the rest as scratch; afterwards the caller may put the rows in
// order in all of it (Place).
class Space {
public:
    explicit Space(size_t slotBytes = 0) : slot_(std::max(slotBytes, sizeof(Item))) {}
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;
    ~Space() { Release(); }

    // Room for n positions; the contents are not kept.
    void Reserve(size_t n) {
        if (n <= cap_) return;
        Release();
        block_ = BigAlloc(n * slot_);
        cap_ = n;
    }
    void Release() {
        BigFree(block_, cap_ * slot_);
        block_ = nullptr;
        cap_ = 0;
    }
    Item* Items() const { return static_cast<Item*>(block_); }
    void* Block() const { return block_; }
    size_t Slot() const { return slot_; }

private:
    size_t slot_;
    void* block_ = nullptr;
    size_t cap_ = 0;
};

// Puts rows[i] = the old rows[items[i].index] for i in [0, n), the items
// being those StableOrder left in `space` (made with slots of sizeof(Row)).
// The rows are gathered in the space itself, over the items, so a sort
// needs no more memory than that: the positions are first moved together
// at its start, 4 bytes each, and each row is then written only where no
// position still to be read lies. Reading the rows in their new order goes
// at the speed of many loads at once, where following the permutation's
// cycles in place would wait for one load after the other.
template <class Row>
void Place(Row* rows, size_t n, Space& space) {
    static_assert(sizeof(Row) >= sizeof(Item), "a row's slot holds an item");
    if (space.Slot() != sizeof(Row)) std::abort();
    char* const block = static_cast<char*>(space.Block());
    const uint32_t* const positions = PositionsToFront(space.Items(), n);
    const auto gather = [&](size_t i) { std::memcpy(block + i * sizeof(Row), &rows[positions[i]], sizeof(Row)); };
    const auto prefetch = [&](size_t i) { Prefetch(&rows[positions[i]]); };
    // Rows at lo and above land above byte 4 hi, past the positions below
    // hi that are still to be read, so they can be gathered in any order
    // and on two threads.
    const bool two = TwoThreads(n);
    size_t hi = n;
    while (hi > 64) {
        const size_t lo = (hi * sizeof(uint32_t) + sizeof(Row) - 1) / sizeof(Row);
        const size_t mid = lo + (hi - lo) / 2;
        Both(two && hi - lo >= (size_t(1) << 15), [&](int h) {
            const size_t from = h == 0 ? lo : mid, to = h == 0 ? mid : hi;
            constexpr size_t kAhead = 32;
            for (size_t i = from; i < to; ++i) {
                if (i + kAhead < to) prefetch(i + kAhead);
                gather(i);
            }
        });
        hi = lo;
    }
    // The last few from the top down: row i covers positions i and above.
    for (size_t i = hi; i-- > 0;) gather(i);
    std::memcpy(static_cast<void*>(rows), block, n * sizeof(Row));
}

// Sorts positions [0, n) stably by their keys (`keyOf(position)`, a
// string_view; `touch(position)` asks for the memory keyOf reads first),
// ascending for direction +1 and descending for -1. Returns
// the n items in their new order, in space.Items(): item i's index is the
// position that goes to place i.
template <class KeyOf, class Touch>
const Item* StableOrder(size_t n, int direction, const KeyOf& keyOf, const Touch& touch, Space& space) {
    const uint64_t flip = direction < 0 ? ~uint64_t(0) : 0;
    const bool two = TwoThreads(n);
    const size_t mid = n / 2;
    space.Reserve(n);
    Item* items = space.Items();
    Both(two, [&](int h) {
        const size_t lo = h == 0 ? 0 : mid, hi = h == 0 ? mid : n;
        // The keys lie all over the store: ask for them a little ahead.
        constexpr size_t kAhead = 32;
        for (size_t i = lo; i < hi; ++i) {
            if (i + kAhead < hi) Prefetch(keyOf(static_cast<uint32_t>(i + kAhead)).data());
            const std::string_view k = keyOf(static_cast<uint32_t>(i));
            items[i] = Item{KeyAt(k, 0) ^ flip, static_cast<uint32_t>(i)};
        }
    });
    // The block's room after the items, shared by the two threads.
    const size_t spare = (space.Slot() - sizeof(Item)) * n / sizeof(Item);
    const Scratch scratch[2] = {{items + n, spare / 2}, {items + n + spare / 2, spare / 2}};
    RadixSortItems(items, n, scratch);
    Item* sorted = items;

    // Equal numbers of keys that go on, sorted further by their next bytes;
    // the two threads take the runs up to and after where half of their
    // items lie, and share nothing.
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
            SortRun(sorted + runs[r].at, runs[r].n, 7, flip, direction, keyOf, touch, scratch[h]);
    });
    return sorted;
}

}  // namespace quorvel::keysort
