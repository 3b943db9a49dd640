// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes of an address file in, read every way the system reads a file:
//  - the whole read, as Open does it (LoadAddressFile);
//  - the channel's read into a sink of its own, one line at a time as the
//    reader hands them over, and GetField;
//  - both again over reads that return few bytes at a time, so lines, CR LF
//    pairs and end markers fall across reads at every place.
// Some inputs are also read as the start of a file over 4 MiB, which the
// reading takes in several reads and the save writes in several blocks.
// Every way must give the same lines as a plain reading of the line rules,
// and the same rows placed by the list's order. The rows written back and
// read again must be the same rows, byte for byte the joined lines, as long
// as no field holds an end marker (commas, CR and LF cannot be in a field
// that was read).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "AddressFile.h"
#include "AddressList.h"
#include "Errors.h"
#include "FileChannel.h"
#include "SystemCalls.h"
#include "FuzzSupport.h"
#include "LineCollector.h"
#include "Ordering.h"
#include "TestEntries.h"

using namespace quorvel;
using quorvel::fuzz::ScratchDir;
using quorvel::test::EntryOfLine;
using quorvel::test::Joined;
using quorvel::test::Rows;

namespace {

constexpr char kEndMarker = 0x1A;

// The line rules, read plainly byte by byte: LF ends a line, every CR is
// dropped (the one of a CR LF with the rest), the end of the data ends the
// last line, an end marker at the start of a line ends the data, and one
// inside a line ends the line and the data where its file offset is a
// multiple of 128.
std::vector<std::string> PlainLines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    bool inLine = false;
    for (size_t at = 0; at < size; ++at) {
        const char c = static_cast<char>(data[at]);
        if (!inLine) {
            if (c == kEndMarker) return lines;
            inLine = true;
        } else if (c == kEndMarker && at % 128 == 0) {
            lines.push_back(line);
            return lines;
        }
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            inLine = false;
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    if (inLine) lines.push_back(line);
    return lines;
}

// Where a load puts the lines: a stable sort of the rows up to the last one
// with a name, the rows after it in file order (the same as a full stable
// re-sort after every line with a name).
std::vector<AddressEntry> Placed(std::vector<AddressEntry> rows, SortState sort) {
    if (sort.SortColumn < 0 || sort.SortColumn >= FieldCount) return rows;
    size_t named = 0;
    for (size_t i = rows.size(); i > 0; --i) {
        if (!rows[i - 1].Name.empty()) {
            named = i;
            break;
        }
    }
    std::stable_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(named),
                     [&](const AddressEntry& a, const AddressEntry& b) {
                         return CompareKeys(a.Field(sort.SortColumn), b.Field(sort.SortColumn), sort.SortDirection) < 0;
                     });
    return rows;
}

// Reads that return a few bytes at a time, in a pattern drawn from the data
// itself so each input reads the same way every run.
class ShortReadCalls : public SystemCalls {
public:
    void Seed(uint32_t seed) { state_ = seed | 1u; }

    long Read(int fd, char* buf, size_t n, uint64_t offset) override {
        static const size_t kSteps[] = {1, 2, 3, 7, 64, 127, 128, 129, 255, 256, 1000, 4096};
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        const size_t step = kSteps[state_ % (sizeof kSteps / sizeof kSteps[0])];
        return SystemCalls::Read(fd, buf, std::min(n, step), offset);
    }

private:
    uint32_t state_ = 1;
};

// Hands every call on to a file channel; being one of another kind, the
// lines written to it go through the writing side's own WriteLine.
class ForwardWriter : public TextWriter {
public:
    explicit ForwardWriter(FileWriter& inner) : inner_(inner) {}
    void Write(std::string_view text) override { inner_.Write(text); PassOnError(); }
    void WriteLineEnd() override { inner_.WriteLineEnd(); PassOnError(); }
    void Close() override { inner_.Close(); PassOnError(); }

private:
    void PassOnError() { if (const IOCode e = inner_.TakeIOError()) SetIOError(e); }
    FileWriter& inner_;
};

// The lines as the channel's read hands them over, kept one by one.
std::vector<std::string> LineByLine(FileReader& ch, const std::string& path) {
    quorvel::test::CollectedLines sink;
    ch.OpenRead(path);
    FUZZ_CHECK(ch.PendingIOError() == kNoError);
    ch.ReadLines(sink);
    FUZZ_CHECK(ch.PendingIOError() == kNoError);
    ch.Close();
    return sink.lines;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) quorvel::fuzz::Fail("cannot write the input file");
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) quorvel::fuzz::Fail("cannot write the input file");
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) quorvel::fuzz::Fail("cannot read the saved file");
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}



// The channels live as long as the process: a channel keeps its 1 MiB
// buffers from one file to the next, and fresh ones for every input would
// make the sanitizers' large allocations the bulk of the work.
FileReader& Reader(int i) {
    static FileReader channels[2];
    return channels[i];
}

FileWriter& Writer(int i) {
    static FileWriter channels[2];
    return channels[i];
}

FileReader& ShortReader(int i, uint32_t seed) {
    static ShortReadCalls calls[2];
    static FileReader channels[2] = {FileReader(calls[0]), FileReader(calls[1])};
    calls[i].Seed(seed);
    return channels[i];
}

// Reads and writes back one file's bytes every way (see the top).
void Check(const uint8_t* data, size_t size, uint32_t hash) {
    const ScratchDir& dir = ScratchDir::Get();
    const std::string in = dir.File("in.csv");
    const std::string out = dir.File("out.csv");
    const std::string out2 = dir.File("out2.csv");
    WriteFile(in, data, size);

    const SortState byName{0, +1};  // what Open uses
    const SortState other{static_cast<int>(hash % FieldCount), (hash >> 3) & 1 ? -1 : +1};

    // The line rules, three ways.
    const std::vector<std::string> plain = PlainLines(data, size);
    FUZZ_CHECK(LineByLine(Reader(0), in) == plain);
    FUZZ_CHECK(LineByLine(ShortReader(0, hash), in) == plain);

    std::vector<AddressEntry> lines;
    lines.reserve(plain.size());
    for (const auto& l : plain) lines.push_back(EntryOfLine(l));
    const std::vector<AddressEntry> expected = Placed(lines, byName);
    const std::vector<AddressEntry> expectedOther = Placed(lines, other);

    // Open: the bulk reader.
    AddressList list;
    FUZZ_CHECK(LoadAddressFile(list, in, byName).Done == Reached::All);
    FUZZ_CHECK(Rows(list) == expected);

    // The bulk reader over short reads.
    {
        AddressList l;
        FileReader& ch = ShortReader(1, hash * 2654435761u);
        ch.OpenRead(in);
        ReadAddresses(l, ch, other);
        ch.Close();
        FUZZ_CHECK(Rows(l) == expectedOther);
    }

    // Written and read back.
    bool plainFields = true;
    for (const auto& e : expected)
        for (int k = 0; k < FieldCount && plainFields; ++k)
            plainFields = e.Field(k).find(kEndMarker) == std::string::npos;
    if (!plainFields) return;

    FUZZ_CHECK(SaveAddressFile(list, out, Writer(0)).Done == Reached::All);
    FUZZ_CHECK(ReadFile(out) == Joined(expected));
    {
        // Writing through the channel interface gives the same bytes.
        FileWriter& inner = Writer(1);
        inner.Create(out2);
        ForwardWriter ch(inner);
        WriteAddresses(list, ch);
        ch.Close();
        FUZZ_CHECK(ch.PendingIOError() == kNoError);
        FUZZ_CHECK(ReadFile(out2) == Joined(expected));
    }
    AddressList back;
    FUZZ_CHECK(LoadAddressFile(back, out, byName).Done == Reached::All);
    FUZZ_CHECK(Rows(back) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input chooses the read pattern and a second sort state, the same
    // every time it runs.
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    Check(data, size, hash);

    // One input in 1024 is also read as the start of a file over 4 MiB (a
    // long line follows it), which is read and saved in several blocks.
    // Such a file takes far longer than a small one, hence not every time.
    if (hash % 1024 == 1) {
        static std::vector<uint8_t> big;
        big.assign(data, data + size);
        big.push_back('\n');
        big.insert(big.end(), (size_t(4) << 20) + 1000, 'P');
        big.push_back('\n');
        Check(big.data(), big.size(), hash);
    }
    return 0;
}
