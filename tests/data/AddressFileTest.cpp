// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "AddressFile.h"
#include "AddressList.h"
#include "Errors.h"
#include "FileChannel.h"
#include "Ordering.h"
#include "TestEntries.h"
#include "TestFiles.h"

using namespace quorvel;
using quorvel::test::Entry;
using quorvel::test::EntryOfLine;
using quorvel::test::Joined;
using quorvel::test::ReadBytes;
using quorvel::test::Rows;
using quorvel::test::TempDir;
using quorvel::test::WriteBytes;

namespace {

std::string Save(const AddressList& list, const std::string& path) {
    SaveAddressFile(list, path).Raise();
    return ReadBytes(path);
}


}  // namespace

TEST(GetField, SplitsAtEveryComma) {
    // Fields count from 0, and a number past the last comma gives an empty field instead of a
    // failure: "a,b,c" has fields 0 to 2, so 3 and 7 both give "". Blanks around a field belong to
    // it.
    const struct {
        const char* line;
        int n;
        const char* field;
    } cases[] = {
        {"a,b,c", 0, "a"}, {"a,b,c", 2, "c"}, {"a,b,c", 3, ""}, {"a,b,c", 7, ""},
        {"", 0, ""}, {",,", 1, ""}, {" a , b ", 1, " b "},
        {"0,1,2,3,4,5,6,7,8,9", 7, "7"}, {"a,", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetField(c.line, c.n), c.field) << c.line << " #" << c.n;
}

TEST(WriteAddresses, BytesOfTheFile) {
    TempDir dir;
    AddressList list;
    EXPECT_EQ(Save(list, dir.File("empty.csv")), "") << "an empty list is an empty file";

    SortState byName;
    list.StoreEntry(list.AppendEmpty(), Entry({"Muster", "Erika", "", "12345 Musterstadt", "", "", "24.12.80", ""}), byName);
    // An entry without any text still takes a line of its own, seven commas and CR LF. Stored
    // second, it must come out first, so the expected bytes also pin the placing done with the
    // default SortState.
    list.StoreEntry(list.AppendEmpty(), Entry({}), byName);
    list.StoreEntry(list.AppendEmpty(), Entry({" M\xFCller ", "J\xF6rg", "Stra\xDF" "e 1", "", "+49", "0171", "", "a@b.de"}), byName);
    EXPECT_EQ(Save(list, dir.File("f.csv")),
              ",,,,,,,\r\n"  // in the order shown: by name, the blank before the letters
              " M\xFCller ,J\xF6rg,Stra\xDF" "e 1,,+49,0171,,a@b.de\r\n"
              "Muster,Erika,,12345 Musterstadt,,,24.12.80,\r\n");
}

TEST(ReadAddresses, FieldsOfLines) {
    TempDir dir;
    const std::string path = dir.File("f.csv");
    WriteBytes(path,
               "Muster, Erika,,12345 Musterstadt,,,24.12.80,mail\r\n"  // a comma in the name
               "\r\n"                                                   // an empty line
               "Kurz,nur zwei\n"                                        // too few fields
               "A,1,2,3,4,5,6,7,8,9\n");                                // too many
    AddressList list;
    LoadAddressFile(list, path, SortState{1, 1}).Raise();  // by first name: places the rows
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list.Entry(0), Entry({}));
    EXPECT_EQ(list.Entry(1), Entry({"Muster", " Erika", "", "12345 Musterstadt", "", "", "24.12.80", "mail"}));
    EXPECT_EQ(list.Entry(2), Entry({"A", "1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(list.Entry(3), Entry({"Kurz", "nur zwei"}));
}

TEST(ReadAddresses, RoundTripKeepsEveryOtherByte) {
    TempDir dir;
    std::string odd;
    for (int b = 1; b < 256; ++b)
        if (b != ',' && b != '\r' && b != '\n' && b != 0x1A) odd.push_back(static_cast<char>(b));
    odd.push_back('\0');
    AddressList list;
    SortState byName;
    list.StoreEntry(list.AppendEmpty(), Entry({"B", " lead", "trail ", "", "", "", "", ""}), byName);
    AddressEntry all;
    for (int i = 0; i < FieldCount; ++i) all.Field(i) = "A" + odd;
    list.StoreEntry(list.AppendEmpty(), all, byName);
    const std::string path = dir.File("f.csv");
    Save(list, path);
    AddressList back;
    LoadAddressFile(back, path, byName).Raise();
    EXPECT_EQ(Rows(back), Rows(list));
}

namespace {

// The placing rule in its literal form: after every line with a name, a
// full stable re-sort of the whole list.
std::vector<AddressEntry> PlacedLineByLine(const std::vector<AddressEntry>& lines, SortState sort) {
    std::vector<AddressEntry> rows;
    for (const auto& e : lines) {
        rows.push_back(e);
        // A line without a name is only appended and waits at the end until the next named line
        // sorts the whole list. Ascending by name, "Mai" then "" stays in that order; a third line
        // "adler" moves the empty row to the front.
        if (!e.Name.empty())
            std::stable_sort(rows.begin(), rows.end(), [&](const AddressEntry& a, const AddressEntry& b) {
                // The direction goes into CompareKeys and the result is not reversed afterwards,
                // so rows with equal keys keep their earlier order in both directions.
                return CompareKeys(a.Field(sort.SortColumn), b.Field(sort.SortColumn), sort.SortDirection) < 0;
            });
    }
    return rows;
}

}  // namespace

TEST(ReadAddresses, PlacesRowsAsAReSortAfterEveryNamedLine) {
    TempDir dir;
    const std::string path = dir.File("f.csv");
    std::mt19937 rng(7);
    const char* names[] = {"", "", "Mai", "Maier", "M\xFCller", "adler", "\xC4rger", "Zander"};
    const char* vnames[] = {"", "Anna", "anna", "Bernd", "\xDC" "lf", "Anna "};
    for (int round = 0; round < 40; ++round) {
        std::vector<AddressEntry> lines;
        std::string bytes;
        const int n = static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i) {
            AddressEntry e;
            e.Name = names[rng() % 8];
            e.VName = vnames[rng() % 6];
            e.Email = std::to_string(i);  // tells equal rows apart
            lines.push_back(e);
            bytes += e.Name + "," + e.VName + ",,,,,," + e.Email + "\r\n";
        }
        WriteBytes(path, bytes);
        const SortState sort{static_cast<int>(rng() % 2), rng() % 2 ? 1 : -1};
        AddressList list;
        LoadAddressFile(list, path, sort).Raise();
        EXPECT_EQ(Rows(list), PlacedLineByLine(lines, sort)) << "round " << round;
    }
}

TEST(ReadAddresses, EmptyFileEmptiesTheList) {
    TempDir dir;
    const std::string path = dir.File("f.csv");
    WriteBytes(path, "");
    AddressList list;
    list.StoreEntry(list.AppendEmpty(), Entry({"x"}), SortState{});
    LoadAddressFile(list, path, SortState{}).Raise();
    EXPECT_EQ(list.Count(), 0u);
}

namespace {

// The file's lines read by one reader from start to end, as the reference
// for Open's reading in two halves at once.
std::vector<AddressEntry> ReadLineByLine(const std::string& path) {
    std::vector<AddressEntry> rows;
    for (const std::string& line : quorvel::test::LinesOf(path)) rows.push_back(EntryOfLine(line));
    return rows;
}


}  // namespace

TEST(ReadAddresses, LargeFilesReadAsLineByLineAndWriteBack) {
    // Files well over the size at which reading and writing overlap, with
    // every kind of line at every place.
    std::mt19937 rng(5);
    const std::string shapes[] = {
        "Name,Vorname,Str,PLZ,Tel,Handy,Geb,Mail\r\n", "kurz,zwei\n", "\r\n", "\n", "a,b,c,d,e,f,g,h,i,j\r\n",
        "lone\rCR,x\r\n", "ends in CR\r", "mid\x1A" "marker,,\n", ",,,,,,,\r\n", "\xC4rger,\xDF,\xFC\r\n",
        std::string(300, 'L') + "," + std::string(40, 'M') + "\r\n",  // too long for the short row form
    };
    for (const int variant : {0, 1, 2}) {
        std::string bytes;
        while (bytes.size() < (9u << 20)) {
            const size_t r = rng() % 100;
            bytes += r < 90 ? shapes[0] : shapes[1 + r % 10];
        }
        if (variant == 1) bytes += std::string(3 << 20, 'W');  // a last line without a line end, over a read block
        if (variant == 2) {
            // an end marker at a block start deep in the file ends the data
            const size_t at = (bytes.size() / 2) / 128 * 128;
            bytes[at] = '\x1A';
        }
        TempDir dir;
        const std::string path = dir.File("big.csv");
        WriteBytes(path, bytes);
        const std::vector<AddressEntry> expected = ReadLineByLine(path);
        AddressList list;
        LoadAddressFile(list, path, SortState{-1, 1}).Raise();  // no valid column: the file's order stays
        ASSERT_EQ(list.Count(), expected.size()) << "variant " << variant;
        EXPECT_TRUE(Rows(list) == expected) << "variant " << variant;
        EXPECT_TRUE(Save(list, dir.File("out.csv")) == Joined(expected)) << "variant " << variant;
    }
}
