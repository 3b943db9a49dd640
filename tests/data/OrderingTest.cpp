// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "AddressList.h"
#include "ListLoader.h"
#include "Ordering.h"
#include "../PrintTo.h"

using namespace quorvel;

namespace {

std::vector<std::string> Column(const AddressList& list, int k) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.Count(); ++i) out.emplace_back(list.Field(i, k));
    return out;
}

void Add(AddressList& list, const std::string& name, const std::string& geb = "", SortState sort = {}) {
    AddressEntry e;
    e.Name = name;
    e.Geb = geb;
    e.Email = name + geb;
    list.StoreEntry(list.AppendEmpty(), e, sort);
}

// Records what the views would be told.
struct Recorder : ListObserver {
    int reorders = 0;
    std::vector<uint32_t> last;
    void Reordered(const std::vector<uint32_t>& newToOld) override {
        ++reorders;
        last = newToOld;
    }
};

}  // namespace

TEST(Ordering, ByteOrderThenLength) {
    const std::vector<std::string> ascending = {"", "Mai", "Maier", "M\xFCller", "Zander", "adler", "\xC4rger"};
    AddressList list;
    for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) Add(list, *it, "", SortState{7, 1});
    list.Sort(SortState{0, 1});
    EXPECT_EQ(Column(list, 0), ascending);
    list.Sort(SortState{0, -1});
    EXPECT_EQ(Column(list, 0), std::vector<std::string>(ascending.rbegin(), ascending.rend()));

    EXPECT_LT(CompareKeys("01.12.99", "03.11.75", 1), 0);
    EXPECT_LT(CompareKeys("03.11.75", "12.01.80", 1), 0);
    EXPECT_LT(CompareKeys("+49", "0171", 1), 0);
    EXPECT_GT(CompareKeys("Mai", "Maier", -1), 0);
    EXPECT_EQ(CompareKeys("abc", "abc", -1), 0);
}

TEST(Ordering, ColumnClicks) {
    const struct { int click; int column; int direction; } steps[] = {
        {0, 0, -1}, {0, 0, 1}, {3, 3, 1}, {3, 3, -1}, {3, 3, 1}, {6, 6, 1}, {0, 0, 1},
    };
    SortState s;
    for (const auto& st : steps) {
        ColumnClick(s, st.click);
        EXPECT_EQ(s.SortColumn, st.column);
        EXPECT_EQ(s.SortDirection, st.direction);
    }
}

TEST(ReSortMoments, OnlyANameChangeReSorts) {
    AddressList list;
    Recorder rec;
    list.SetObserver(&rec);
    const SortState byGeb{6, 1};
    Add(list, "C", "03.11.75", byGeb);
    Add(list, "A", "12.01.80", byGeb);
    Add(list, "B", "01.12.99", byGeb);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"B", "C", "A"}));

    // The sort field changes, the name does not: the row stays out of order.
    const int reorders = rec.reorders;
    AddressEntry e = list.Entry(0);
    e.Geb = "99.99.99";
    EXPECT_FALSE(list.StoreEntry(0, e, byGeb));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(rec.reorders, reorders);

    // A name change elsewhere puts every row in its place again.
    e = list.Entry(2);
    e.Name = "a";
    EXPECT_TRUE(list.StoreEntry(2, e, byGeb));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"C", "a", "B"}));
    EXPECT_EQ(rec.reorders, reorders + 1);

    // Letter case counts as a change; the same text does not.
    EXPECT_TRUE(list.SetName(1, "A", byGeb));
    EXPECT_FALSE(list.SetName(1, "A", byGeb));

    // A new row with an empty name stays at the end; deleting keeps the order.
    Add(list, "", "00.00.00", byGeb);
    EXPECT_EQ(Column(list, 0).back(), "");
    list.Delete(0);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"A", "B", ""}));
}

TEST(ReSortMoments, StableAndReportsThePermutation) {
    AddressList list;
    Recorder rec;
    list.SetObserver(&rec);
    const SortState byGeb{6, 1};
    const SortState byStreet{2, 1};  // all empty: adding keeps the order
    for (const char* n : {"d", "c", "b", "a"}) Add(list, n, "x", byStreet);
    Add(list, "e", "", byStreet);
    rec.reorders = 0;
    list.Sort(byGeb);  // "" first, the equal "x" rows keep their order
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    EXPECT_EQ(rec.reorders, 1);
    EXPECT_EQ(rec.last, (std::vector<uint32_t>{4, 0, 1, 2, 3}));
    list.Sort(SortState{6, -1});  // descending: equal rows still keep their order
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"d", "c", "b", "a", "e"}));

    // A renamed row among equal keys goes after those that stood before it.
    list.SetName(0, "z", byGeb);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"e", "z", "c", "b", "a"}));
    list.SetName(4, "y", SortState{6, -1});
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"z", "c", "b", "y", "e"}));
}

TEST(ReSortMoments, SingleRowAndEmptyList) {
    AddressList list;
    Recorder rec;
    list.SetObserver(&rec);
    list.Sort(SortState{0, -1});
    Add(list, "only");
    list.Sort(SortState{0, -1});
    EXPECT_EQ(rec.reorders, 0);
    EXPECT_EQ(list.Count(), 1u);
}

namespace {

// Keys built to meet every case of the sort: shared starts of 7, 8, 14 and
// 70 bytes, lengths around each multiple of seven, zero bytes and 0xFF,
// many equal keys.
std::string TrickyKey(std::mt19937& rng) {
    static const std::string starts[] = {"", "Mueller", "Muelleri", "Hauptstrasse 1", std::string(70, 'x'), std::string(3, '\0')};
    static const char alphabet[] = {'\0', 'a', 'b', 'z', ' ', '\xFF', '\xE4'};
    std::string k = starts[rng() % 6];
    const size_t extra = rng() % 4 == 0 ? 0 : rng() % 17;
    for (size_t i = 0; i < extra; ++i) k.push_back(alphabet[rng() % 7]);
    return k;
}

}  // namespace

TEST(Ordering, SortEqualsAStableSortByTheByteRule) {
    std::mt19937 rng(11);
    // The sizes take the plain and the threaded paths of the sort.
    for (const size_t n : {size_t(3), size_t(200), size_t(5000), size_t(90000)}) {
        std::vector<std::string> keys(n);
        for (auto& k : keys) k = TrickyKey(rng);
        AddressList list;
        ListLoader load(list);
        load.BeginAppend();
        for (size_t i = 0; i < n; ++i) {
            const std::string id = std::to_string(i);
            const std::string_view fields[FieldCount] = {"", id, keys[i], "", "", "", "", ""};
            load.AppendFields(fields);
        }
        load.EndAppend(SortState{});  // no names: the file's order stays
        for (const int direction : {1, -1}) {
            // what a stable sort makes of the list as it stands
            std::vector<size_t> expected(n);
            for (size_t i = 0; i < n; ++i) expected[i] = std::stoul(std::string(list.Field(i, 1)));
            std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
                return CompareKeys(keys[a], keys[b], direction) < 0;
            });
            list.Sort(SortState{2, direction});
            std::vector<size_t> got(n);
            for (size_t i = 0; i < n; ++i) got[i] = std::stoul(std::string(list.Field(i, 1)));
            ASSERT_EQ(got, expected) << n << " rows, direction " << direction;
        }
    }
}

// A list in order already is left as it is and not reported as re-sorted;
// one row out of place anywhere, the first and the last included, still
// gets the full stable sort.
TEST(Ordering, ListInOrderOrAllButOneRow) {
    const struct {
        std::vector<std::string> keys;
        int direction;
        bool moves;
    } cases[] = {
        {{"a", "b", "b", "c", "d"}, 1, false},
        {{"d", "c", "b", "b", "a"}, -1, false},
        {{"b", "b", "b"}, -1, false},
        {{"b", "b", "c", "d", "a"}, 1, true},
        {{"e", "a", "b", "b", "c"}, 1, true},
        {{"a", "b", "d", "c", "e"}, 1, true},
        {{"a", "b", "b", "c", "d"}, -1, true},
    };
    for (const auto& c : cases) {
        const size_t n = c.keys.size();
        AddressList list;
        ListLoader load(list);
        load.BeginAppend();
        for (size_t i = 0; i < n; ++i) {
            const std::string id = std::to_string(i);
            const std::string_view fields[FieldCount] = {"", id, c.keys[i], "", "", "", "", ""};
            load.AppendFields(fields);
        }
        load.EndAppend(SortState{});  // no names: the given order stays
        Recorder recorder;
        list.SetObserver(&recorder);
        std::vector<std::string> expected(n);
        for (size_t i = 0; i < n; ++i) expected[i] = std::to_string(i);
        std::stable_sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
            return CompareKeys(c.keys[std::stoul(a)], c.keys[std::stoul(b)], c.direction) < 0;
        });
        list.Sort(SortState{2, c.direction});
        EXPECT_EQ(Column(list, 1), expected) << c.keys.front() << "... direction " << c.direction;
        EXPECT_EQ(recorder.reorders, c.moves ? 1 : 0) << c.keys.front() << "... direction " << c.direction;
    }
}
