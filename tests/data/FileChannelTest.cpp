// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

#include "AddressFile.h"
#include "AddressList.h"
#include "Errors.h"
#include "FileChannel.h"
#include "ListLoader.h"
#include "TestEntries.h"
#include "TestFiles.h"

using namespace quorvel;
using quorvel::test::ReadBytes;
using quorvel::test::TempDir;
using quorvel::test::WriteBytes;

namespace {

// Builds runs of filler so that the byte after them falls on a chosen offset: Xs(127) ends at
// offset 126, so what follows it sits at 127.
std::string Xs(size_t n) { return std::string(n, 'x'); }

}  // namespace

TEST(FileChannelReading, LineRules) {
    // Its length puts the byte after it at offset 1048576, which is a multiple of 128 and also the
    // first byte of the second read.
    const std::string big(1 << 20, 'b');  // one read block of the channel
    // In these cases 0x1A ends the data at a line start or at a file offset that is a multiple of
    // 128, and elsewhere it is an ordinary byte. Offsets count from the start of the file, not of
    // the line: "ab\n" and 253 x's make 256 bytes, so the marker after them ends the data. The
    // literals are split after \x1A because a following "b" would be taken as another hex digit.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF and no last line end", "a\nb", {"a", "b"}},
        {"lone CR dropped", "a\rb\n\rc\r", {"ab", "c"}},
        {"every lone CR of a line dropped", "a\rb\rc\n", {"abc"}},
        {"CR CR LF", "a\r\r\nb", {"a", "b"}},
        {"empty lines", "\r\n\n\r\n", {"", "", ""}},
        {"0x1A at a line start ends the data", "a\n\x1A" "b\nc\n", {"a"}},
        {"0x1A after the last line end", "a\r\n\x1A", {"a"}},
        {"0x1A at offset 0", "\x1A" "a\n", {}},
        {"0x1A mid-line stays", "a\x1A" "b\nc", {"a\x1A" "b", "c"}},
        {"0x1A at offset 127 stays", Xs(127) + "\x1A" "y\nz", {Xs(127) + "\x1A" "y", "z"}},
        {"0x1A at offset 128 ends line and data", Xs(128) + "\x1A" "y\nz\n", {Xs(128)}},
        {"0x1A at offset 256", "ab\n" + Xs(253) + "\x1A" "t\nu\n", {"ab", Xs(253)}},
        {"0x1A at 129 stays", Xs(129) + "\x1A\n", {Xs(129) + "\x1A"}},
        {"CR before a block-start 0x1A", Xs(127) + "\r\x1A" "y\n", {Xs(127)}},
        {"0x1A at a block start past the first read", big + "\x1A" "y\n", {big}},
        {"line across reads with CR LF split", Xs((1 << 20) - 1) + "\r\nb", {Xs((1 << 20) - 1), "b"}},
        {"10,000 characters", Xs(10000) + "\r\n", {Xs(10000)}},
        {"3 MB line", Xs(3 << 20), {Xs(3 << 20)}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.File("f.csv");
        WriteBytes(path, c.bytes);
        EXPECT_EQ(quorvel::test::LinesOf(path), c.lines) << c.name;
    }
}

// Both readings use the same changed file. LinesOf gives the expected rows and ReadAddresses the
// rows under test, and the two are compared as sorted lists of joined fields.
TEST(FileChannelReading, TwoHalvesReadAtOnceGiveTheLinesOfOneReading) {
    // A large file is read as two halves at the same time; whatever lies
    // where they meet, the rows are those of reading it line by line.
    std::string file;
    // The number makes each row differ from the others, so a row lost or read twice where the
    // halves meet shows in the comparison.
    for (int i = 0; file.size() < (size_t(6) << 20); ++i) file += "N" + std::to_string(i) + ",v,s,p,t,h,g,m\r\n";
    // The changes below overwrite bytes and keep the length, so this stays the middle in every
    // case. It lies near 3 MiB, which leaves room for the runs of 1 MiB to either side of it.
    const size_t mid = file.size() / 2;
    // Searches the unchanged `file`, not the copy being edited. The offsets agree because each
    // case starts from a fresh copy. An LF at `at` itself counts, and the result is then at + 1.
    const auto lineStartAfter = [&](size_t at) { return file.find('\n', at) + 1; };
    const auto set = [](std::string& f, size_t from, size_t to, char c) {
        for (size_t i = from; i < to; ++i) f[i] = c;
    };
    const struct {
        const char* name;
        std::function<void(std::string&)> change;
    } cases[] = {
        {"as written", [](std::string&) {}},
        {"LF just before the middle", [&](std::string& f) { f[mid - 1] = '\n'; }},
        {"LF at the middle", [&](std::string& f) { f[mid] = '\n'; }},
        {"LF just after the middle", [&](std::string& f) { f[mid + 1] = '\n'; }},
        {"lone CR at the middle", [&](std::string& f) { f[mid] = '\r'; }},
        {"end marker at a line start well before the middle",
         [&](std::string& f) { f[lineStartAfter(mid - 5000)] = 0x1A; }},
        {"end marker at the first line start after the middle", [&](std::string& f) { f[lineStartAfter(mid)] = 0x1A; }},
        {"end marker at a line start in the second half", [&](std::string& f) { f[lineStartAfter(mid + 5000)] = 0x1A; }},
        {"end marker at a block start in a line across the middle",
         [&](std::string& f) {
             set(f, mid - 300, mid + 300, 'x');
             // Rounds the middle down to a multiple of 128: 1000 would give 896. That is at most
             // 127 bytes back, inside the run of 300 x's, so the marker stands mid-line and works
             // only through its block start.
             f[mid / 128 * 128] = 0x1A;
         }},
        {"same, the block start just after the middle",
         [&](std::string& f) {
             set(f, mid - 300, mid + 300, 'x');
             // The next multiple of 128 above the middle: 1000 would give 1024. It is at most 128
             // bytes on, so it too lies inside the run of x's.
             f[(mid / 128 + 1) * 128] = 0x1A;
         }},
        {"a 2 MiB line across the middle", [&](std::string& f) { set(f, mid - (1 << 20), mid + (1 << 20), 'y'); }},
        // the second half's first read holds none of the line's end: its LF
        // is the first byte of the next read
        {"a 2 MiB line across the middle, its LF 1 MiB after it",
         [&](std::string& f) {
             set(f, mid - (1 << 20), mid + (1 << 20), 'y');
             f[mid + (1 << 20)] = '\n';
         }},
        {"no LF after the middle",
         [&](std::string& f) {
             // With these LFs gone, the line that holds the middle runs to the end of the file,
             // and the second half has no line start of its own.
             for (size_t i = mid; i < f.size(); ++i)
                 if (f[i] == '\n') f[i] = 'z';
         }},
    };
    TempDir dir;
    const std::string path = dir.File("f.csv");
    // Joins the fields of a row into one string that can be sorted. The \x01 after each field
    // keeps "ab","c" apart from "a","bc". `field` is a callable, so the same code serves a raw
    // line and a row of the list.
    const auto key = [](auto field) {
        std::string k;
        for (int i = 0; i < FieldCount; ++i) (k += field(i)) += '\x01';
        return k;
    };
    for (const auto& c : cases) {
        std::string bytes = file;
        c.change(bytes);
        WriteBytes(path, bytes);
        std::vector<std::string> expected;
        for (const std::string& line : quorvel::test::LinesOf(path))
            expected.push_back(key([&](int i) { return GetField(line, i); }));
        AddressList list;
        FileReader ch;
        ch.OpenRead(path);
        ReadAddresses(list, ch, SortState{});
        std::vector<std::string> rows;
        for (size_t r = 0; r < list.Count(); ++r) rows.push_back(key([&](int i) { return list.Field(r, i); }));
        // The list keeps its rows in an order of its own while the expected ones are in file
        // order, so both are sorted before they are compared.
        std::sort(expected.begin(), expected.end());
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows.size(), expected.size()) << c.name;
        EXPECT_TRUE(rows == expected) << c.name;
    }
}

TEST(FileChannelFailures, OpeningAndCreating) {
    TempDir dir;
    ::mkdir(dir.File("folder").c_str(), 0755);
    // `code` is what the thrown EInOutError must carry. A missing file and a missing folder have
    // different codes, while a folder given as the file name has the same one for reading and
    // writing.
    const struct {
        const char* name;
        bool write;
        std::string path;
        int code;
    } cases[] = {
        {"missing file", false, dir.File("none.csv"), 2},
        {"missing folder (read)", false, dir.File("no/such.csv"), 3},
        {"missing folder (write)", true, dir.File("no/such.csv"), 3},
        {"folder name (read)", false, dir.File("folder"), 5},
        {"folder name (write)", true, dir.File("folder"), 5},
    };
    // OpenRead and Create are called outside any try block: their failure has to stay pending in
    // the channel until CheckIO throws it. Taking the error afterwards must give 0, or a later
    // check would report the same failure again.
    const auto check = [](TextChannel& ch, const char* name, int code) {
        try {
            CheckIO(ch);
            ADD_FAILURE() << name << ": no failure";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Code(), code) << name;
        }
        EXPECT_EQ(ch.TakeIOError(), 0) << "checking clears the pending error";
    };
    for (const auto& c : cases) {
        if (c.write) {
            FileWriter ch;
            ch.Create(c.path);
            check(ch, c.name, c.code);
        } else {
            FileReader ch;
            ch.OpenRead(c.path);
            check(ch, c.name, c.code);
        }
    }
}

namespace {

// Write calls fail with `err` once `okBytes` bytes have gone through; the
// call that crosses the limit writes only up to it, as a disk filling up
// does. With `err` 0 the failing calls take nothing and report no error.
// Reads fail with `err` from file offset `okBytes` on, as at a bad place
// on a disk, whichever part of the file is read first.
class FailingCalls : public SystemCalls {
public:
    FailingCalls(size_t okBytes, int err, bool failSync = false)
        : ok_(okBytes), err_(err), failSync_(failSync) {}

    long Write(int fd, const char* buf, size_t n) override {
        // Example with a limit of 1000: a first call with 5000 bytes writes 1000 and returns 1000,
        // and the next call fails. A call of exactly the remaining size goes through whole.
        if (n > ok_) {
            if (ok_ > 0) {
                const long w = SystemCalls::Write(fd, buf, ok_);
                ok_ = 0;
                return w;
            }
            // A result of 0 leaves errno alone, so the caller has to notice by itself that nothing
            // is moving. A loop that waited only for -1 would not end.
            if (err_ == 0) return 0;
            errno = err_;
            return -1;
        }
        ok_ -= n;
        return SystemCalls::Write(fd, buf, n);
    }
    long Read(int fd, char* buf, size_t n, uint64_t offset) override {
        // Reading changes no member, so the outcome depends on the offset alone and is the same in
        // whatever order the two halves of a file are read.
        if (offset >= ok_) {
            errno = err_;
            return -1;
        }
        // Cuts the read short at the bad offset; the check above keeps the difference greater than
        // zero. With a limit of 1048576, a read of 1 MiB at 524288 gets at most 524288 bytes, and
        // the one that follows on from there fails.
        return SystemCalls::Read(fd, buf, std::min<uint64_t>(n, ok_ - offset), offset);
    }
    int Sync(int fd) override {
        if (failSync_) {
            errno = err_;
            return -1;
        }
        return SystemCalls::Sync(fd);
    }

private:
    // Write counts this down as bytes still allowed, while Read takes it as a fixed file offset. A
    // used object therefore does not start a second save with its full allowance.
    size_t ok_;
    int err_;
    bool failSync_;
};

void Fill(AddressList& list, size_t n) {
    ListLoader load(list);
    load.BeginAppend();
    for (size_t i = 0; i < n; ++i) {
        const std::string name = "Name" + std::to_string(i);
        const std::string mail = "e" + std::to_string(i) + "@example.org";
        // The views point into `name` and `mail`, which last only for this pass of the loop, so
        // the row has to be appended before the pass ends.
        const std::string_view fields[FieldCount] = {name, "", "", "", "", "", "", mail};
        load.AppendFields(fields);
    }
    load.EndAppend(SortState{1, 1});  // an all-empty column: the order stays
}

// Turns the outcome of a save into a number that a table can hold: 0 for success, otherwise the
// code of the EInOutError. Other exceptions pass through and fail the test.
int SaveWith(FileWriter& ch, const std::string& path, const AddressList& list) {
    try {
        SaveAddressFile(list, path, ch).Raise();
        return 0;
    } catch (const EInOutError& e) {
        return e.Code();
    }
}

// Counts hidden names too (-A), so a new file left under a dotted name is seen. `dir` stands in
// single quotes and must not contain one. If the command cannot be run or read the result is 0,
// which the tests here do not accept.
size_t FilesIn(const std::string& dir) {
    size_t n = 0;
    const std::string cmd = "ls -A '" + dir + "' | wc -l";
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        if (std::fscanf(p, "%zu", &n) != 1) n = 0;
        ::pclose(p);
    }
    return n;
}

}  // namespace

TEST(SafeSave, AFailedSaveLeavesTheOldFileAsItWas) {
    AddressList list;
    Fill(list, 50000);  // well over one write block
    // A row takes about 36 bytes, so 50000 of them make some 1.8 million. The largest limit on
    // writes, 1048676, is below that and is reached during the save. SIZE_MAX is not reached,
    // which leaves the flush as the only failure.
    const struct {
        const char* name;
        size_t okBytes;
        int err;
        bool failSync;
        int code;
    } cases[] = {
        {"disk full at once", 0, ENOSPC, false, 112},
        {"disk full after a block", 1 << 20, ENOSPC, false, 112},
        {"quota", 1 << 20, EDQUOT, false, 112},
        {"device error", 1 << 20, EIO, false, 1117},
        {"short write, then disk full", (1 << 20) + 100, ENOSPC, false, 112},
        {"writes that take nothing", 1000, 0, false, 112},
        {"flush to disk fails", SIZE_MAX, ENOSPC, true, 112},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("old.csv");
        WriteBytes(path, "Old,File,,,,,,\r\n");
        {
            // Declared before the channel so that it is destroyed after it: the channel may still
            // make calls while it cleans up. The old bytes are checked while the channel is alive,
            // the folder only once it is gone.
            FailingCalls calls(c.okBytes, c.err, c.failSync);
            FileWriter ch(calls);
            EXPECT_EQ(SaveWith(ch, path, list), c.code) << c.name;
            EXPECT_EQ(ReadBytes(path), "Old,File,,,,,,\r\n") << c.name;
        }
        EXPECT_EQ(FilesIn(dir.Path()), 1u) << c.name << ": a partial file was left";
        // the channel destroyed without success removes its new file
        {
            // A fresh object, because the save above has used up the allowance of the first one.
            FailingCalls calls(c.okBytes, c.err, c.failSync);
            FileWriter gone(calls);
            gone.Create(path);
            // Whether or not the writing throws, the channel goes out of scope without a finished
            // save, and its destructor has to remove the new file.
            try {
                WriteAddresses(list, gone);
            } catch (const EInOutError&) {
                // dropped with the failure, as a command would drop it
            }
        }
        EXPECT_EQ(FilesIn(dir.Path()), 1u) << c.name << ": a partial file was left";
    }
}

// Renaming a new file over this one needs write permission only on the folder, so a save by
// replacement would go through unless the target's own mode is looked at.
TEST(SafeSave, ReadOnlyTargetIsRefusedAndKeepsItsBytes) {
    TempDir dir;
    const std::string path = dir.File("ro.csv");
    WriteBytes(path, "keep\r\n");
    ::chmod(path.c_str(), 0444);
    AddressList list;
    Fill(list, 3);
    FileWriter ch;
    EXPECT_EQ(SaveWith(ch, path, list), 5);
    EXPECT_EQ(ReadBytes(path), "keep\r\n");
}

TEST(SafeSave, KeepsModeAndSymbolicLinks) {
    TempDir dir;
    const std::string real = dir.File("real.csv");
    const std::string link = dir.File("link.csv");
    WriteBytes(real, "old\r\n");
    ::chmod(real.c_str(), 0640);
    // The target of the link is relative and is resolved from the link's folder, not from the
    // working directory of the test.
    ASSERT_EQ(::symlink("real.csv", link.c_str()), 0);
    AddressList list;
    Fill(list, 2);
    FileWriter ch;
    ASSERT_EQ(SaveWith(ch, link, list), 0);
    struct stat st{};
    // lstat looks at the link itself. A save that renamed its new file onto the link's name would
    // have turned it into a regular file and left real.csv with the old bytes.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(real), test::Joined(test::Rows(list)));
    // The two names are the file and its link, so no new file is left beside them.
    EXPECT_EQ(FilesIn(dir.Path()), 2u);
}

TEST(ReadFailure, KeepsTheCompleteLinesReadBefore) {
    // The failure falls in the first read, and in a later one of a larger
    // file, in its first half or its second; it must come out the same.
    const struct {
        // The 200000 lines make 2088890 bytes, below the 4 MiB from which a file is read in
        // halves. The 1000000 lines make 10888890 bytes with the middle at 5444445, so the limit
        // of 5242957 lies in the first half and 9437261 in the second.
        int lines;
        size_t okBytes;
    } cases[] = {{200000, 1 << 20}, {1000000, (5 << 20) + 77}, {1000000, (9 << 20) + 77}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("f.csv");
        std::string bytes;
        // The numbers run downwards, so the file is in the reverse of name order as far as the
        // digits are equal in count. Rows merely appended as read would fail the order check at
        // the end.
        for (int i = 0; i < c.lines; ++i) bytes += "N" + std::to_string(c.lines - 1 - i) + ",x\r\n";
        WriteBytes(path, bytes);
        AddressList list;
        FailingCalls calls(c.okBytes, EIO);
        FileReader ch(calls);
        ch.OpenRead(path);
        // Opening has to succeed, so that the failure expected below can only come from reading.
        CheckIO(ch);
        try {
            ReadAddresses(list, ch, SortState{});
            FAIL() << "no failure";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Code(), 1117);
        }
        // only the whole lines before the failure, and placed by name
        size_t whole = 0;
        // Counts the LFs at offsets below the limit. A line whose LF is exactly at the limit does
        // not count, because that byte can no longer be read.
        for (size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos && at < c.okBytes; ++at) ++whole;
        ASSERT_EQ(list.Count(), whole) << c.lines;
        for (size_t i = 1; i < list.Count(); ++i) ASSERT_LE(list.Name(i - 1), list.Name(i));
    }
}

namespace {

// Reads of the bytes [from, to) fail with EIO, as at a bad place on a disk;
// every other byte reads.
class BadPlace : public SystemCalls {
public:
    // The range is half-open, and bytes behind it read normally again. This lets one half of a
    // file fail while the other is read to its end, which FailingCalls cannot do for a failure in
    // the first half.
    BadPlace(uint64_t from, uint64_t to) : from_(from), to_(to) {}
    long Read(int fd, char* buf, size_t n, uint64_t offset) override {
        // True when the read overlaps the bad range. One that starts before it is cut to end at
        // `from_`: with the bad byte at 1048576, a read of 1 MiB at offset 1000 asks for 1047576
        // bytes. The next read then starts on the bad byte and fails.
        if (offset < to_ && offset + n > from_) {
            if (offset < from_) return SystemCalls::Read(fd, buf, static_cast<size_t>(from_ - offset), offset);
            errno = EIO;
            return -1;
        }
        return SystemCalls::Read(fd, buf, n, offset);
    }

private:
    uint64_t from_, to_;
};

}  // namespace

TEST(ReadFailure, InEitherHalfAloneFailsTheOpen) {
    // A file over 4 MiB is read as two halves at once: a bad place in one
    // of them alone must fail the open as well, never give a shorter list.
    TempDir dir;
    const std::string path = dir.File("f.csv");
    std::string bytes;
    for (int i = 0; bytes.size() < (size_t(6) << 20); ++i) bytes += "N" + std::to_string(i) + ",x,,,,,,\r\n";
    WriteBytes(path, bytes);
    const uint64_t mid = bytes.size() / 2;
    const struct {
        const char* name;
        uint64_t from;
    } cases[] = {{"first half", 1 << 20}, {"just before the middle", mid - 100}, {"second half", mid + (1 << 20)}};
    for (const auto& c : cases) {
        // A single bad byte is enough, and it lies in one half only.
        BadPlace calls(c.from, c.from + 1);
        FileReader ch(calls);
        ch.OpenRead(path);
        CheckIO(ch);
        AddressList list;
        try {
            ReadAddresses(list, ch, SortState{});
            // Reached only if nothing was thrown. The row count then shows how much of the file
            // was passed off as the whole list.
            ADD_FAILURE() << c.name << ": opened as " << list.Count() << " rows";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Code(), 1117) << c.name;
        }
    }
}

namespace {

// The second number in statm is the resident size in pages, hence the multiplication by the page
// size. The result is 0 if the file cannot be opened or parsed.
size_t ResidentBytes() {
    size_t pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu %zu", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Hands over one short line, then one longer than a row can hold (its
// bytes are never looked at).
class HugeLine : public TextReader {
public:
    void ReadLines(LineSink& sink) override {
        size_t size = 0;
        char* room = sink.Buffer(64, size);
        // Copies 12 bytes with the LF, but the line is handed over with length 11: four letters
        // and seven commas, without its line end.
        std::memcpy(room, "Kurz,,,,,,,\n", 12);
        sink.Line(room, 11);
        // 5 GiB is more than a 32-bit length can express and far more than was asked for in
        // `room`, so the receiver has to turn the line down by its length before it touches the
        // bytes.
        sink.Line(room, size_t(5) << 30);
    }
    void Close() override {}
};

}  // namespace

TEST(ReadFailure, ALineTooLongForARowIsWantOfMemory) {
    // The error box says "Zu wenig Arbeitsspeicher" for it, as for any
    // other want of memory.
    AddressList list;
    HugeLine reader;
    EXPECT_THROW(ReadAddresses(list, reader, SortState{}), std::bad_alloc);
    // The short line came before the failure and must stay in the list, as the complete lines do
    // after a read error.
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Name(0), "Kurz");
}

TEST(ReadFailure, GivesTheMemoryOfTheUnfinishedLineBack) {
    TempDir dir;
    const std::string path = dir.File("f.csv");
    {
        // The inner scope frees this string of more than 96 MiB before the first measurement,
        // which would otherwise include it.
        std::string bytes;
        for (int i = 0; i < 1000; ++i) bytes += "Name" + std::to_string(i) + ",x\r\n";
        bytes += std::string(size_t(96) << 20, 'L');
        WriteBytes(path, bytes);
    }
    const size_t before = ResidentBytes();
    AddressList list;
    // The limit of 90 MiB falls inside the last line: the 1000 short ones take only a few
    // kilobytes, and the long one has 96 MiB and no line end.
    FailingCalls calls(size_t(90) << 20, EIO);
    FileReader ch(calls);
    ch.OpenRead(path);
    CheckIO(ch);
    EXPECT_THROW(ReadAddresses(list, ch, SortState{}), EInOutError);
    EXPECT_EQ(list.Count(), 1000u);
    // Measured while the list and the channel still exist, so the memory has to be given back by
    // the failed read and not by their destructors.
    const size_t after = ResidentBytes();
    // Leaves 16 MiB for the rows, buffers and the allocator's own needs, well below the 90 MiB
    // that a kept line would add.
    size_t allowed = size_t(16) << 20;
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps the shadow of memory that was in use resident,
    // an eighth of the 90 MiB read; the 90 MiB themselves must still go.
    allowed += (size_t(90) << 20) / 8;
#endif
    // The message is evaluated only on failure, when `after` is the larger value, so the unsigned
    // subtraction cannot wrap.
    EXPECT_LT(after, before + allowed) << "MiB kept: " << (after - before) / (1 << 20);
}
