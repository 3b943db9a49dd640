// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddressFile.h"

#include <cstring>
#include <limits>
#include <new>

#include "AddressList.h"
#include "Errors.h"
#include "FileChannel.h"
#include "ListLoader.h"
#include "TextChannel.h"

namespace quorvel {

void SplitFields(const char* text, size_t length, size_t (&ends)[FieldCount]) {
    size_t at = 0;
    int k = 0;
    for (; k < FieldCount; ++k) {
        const void* comma = at < length ? std::memchr(text + at, ',', length - at) : nullptr;
        if (comma == nullptr) break;
        ends[k] = static_cast<size_t>(static_cast<const char*>(comma) - text);
        at = ends[k] + 1;
    }
    if (k < FieldCount) {
        ends[k] = length;
        for (int j = k + 1; j < FieldCount; ++j) ends[j] = ends[j - 1] + 1;
    }
}

namespace {

// Makes rows of the lines of a whole read, right where the channel put them.
// The sink of a file's second half collects its rows as LaterRows of its
// own, as it fills on another thread.
class ListSink : public LineSink {
public:
    explicit ListSink(ListLoader& loader, size_t expectedBytes = 0, bool secondHalf = false)
        : loader_(loader), expected_(expectedBytes) {
        if (secondHalf) laterRows_ = std::make_unique<ListLoader::LaterRows>(expectedBytes);
    }
    ~ListSink() override {
        // a second half whose lines were not added: its memory goes back
        if (laterRows_ && buffer_ != nullptr) loader_.ReleaseBufferAfter(buffer_, nullptr);
    }

    char* Buffer(size_t n, size_t& size) override {
        buffer_ = loader_.Buffer(n, size);
        used_ = nullptr;
        return buffer_;
    }

    void Line(char* text, size_t length) override {
        // A row holds up to 4 GiB; a longer line is one more than there is
        // memory for.
        if (length > std::numeric_limits<uint32_t>::max() - FieldCount) throw std::bad_alloc();
        size_t ends[FieldCount];
        SplitFields(text, length, ends);
        uint32_t ends32[FieldCount];
        for (int k = 0; k < FieldCount; ++k) ends32[k] = static_cast<uint32_t>(ends[k]);
        if (laterRows_) {
            ListLoader::AppendInPlace(*laterRows_, text, ends32);
        } else {
            loader_.AppendInPlace(text, ends32);
        }
        used_ = text + length + 1;
    }

    std::unique_ptr<LineSink> SecondHalf() override {
        if (laterRows_) return nullptr;
        return std::make_unique<ListSink>(loader_, expected_ / 2, true);
    }

    void AppendSecondHalf(LineSink& second) override {
        auto& p = static_cast<ListSink&>(second);
        loader_.AppendLaterRows(*p.laterRows_);
        p.ReleaseRest();
        p.buffer_ = nullptr;
    }

    // The memory of the last buffer after the last line taken goes back.
    void ReleaseRest() {
        if (buffer_ != nullptr) loader_.ReleaseBufferAfter(buffer_, used_);
    }

private:
    ListLoader& loader_;
    size_t expected_;
    std::unique_ptr<ListLoader::LaterRows> laterRows_;  // a second half's rows
    char* buffer_ = nullptr;                            // the last buffer
    const char* used_ = nullptr;                        // where the last line taken in it ends
};

// Runs a load's or a save's steps, and keeps their failure in `result`.
template <class Steps>
FileResult& Run(FileResult& result, Steps&& steps) {
    try {
        steps();
    } catch (...) {
        result.Failure = std::current_exception();
    }
    return result;
}

// The rows written through a channel just created, and the channel closed:
// the new file replaces the old one only when every step went well.
FileResult WriteAndClose(const AddressList& list, FileWriter& channel) {
    FileResult result;
    return Run(result, [&] {
        CheckIO(channel);
        WriteAddresses(list, channel);
        channel.Close();
        CheckIO(channel);
        result.Done = Reached::All;
        result.File = channel.Identity();
    });
}

// A writer of address files: a backup copy beside one is named as one.
FileWriter& AddressWriter(FileWriter& channel) {
    channel.SetExtension(kAddressExtension);
    return channel;
}

}  // namespace

std::string_view GetField(std::string_view line, int n) {
    if (n < 0 || n >= FieldCount) return std::string_view();
    size_t ends[FieldCount];
    SplitFields(line.data(), line.size(), ends);
    const size_t start = n == 0 ? 0 : ends[n - 1] + 1;
    if (start >= line.size()) return std::string_view();
    return line.substr(start, ends[n] - start);
}

void WriteAddresses(const AddressList& list, TextWriter& channel) {
    const size_t n = list.Count();
    std::string_view line;
    for (size_t i = 0; i < n; ++i) {
        // Where the list holds the fields joined by commas already, the line
        // goes in one piece.
        if (list.JoinedFields(i, line)) {
            channel.WriteLine(line);
            CheckIO(channel);
            continue;
        }
        channel.Write(list.Field(i, 0));
        for (int k = 1; k < FieldCount; ++k) {
            channel.WriteChar(',');
            channel.Write(list.Field(i, k));
        }
        channel.WriteLineEnd();
        CheckIO(channel);
    }
}

void ReadAddresses(AddressList& list, TextReader& channel, SortState sort) {
    const size_t expected = static_cast<size_t>(channel.SizeHint());
    list.Clear();
    ListLoader loader(list);
    loader.BeginAppend(expected);
    // The rows read so far are placed and shown even when reading fails;
    // the memory read into after them goes back.
    ListSink sink(loader, expected);
    try {
        channel.ReadLines(sink);
    } catch (...) {
        sink.ReleaseRest();
        loader.EndAppend(sort);
        throw;
    }
    // Memory after the last line goes back in any case: the buffer was sized
    // for as many bytes as the file held when it was opened, and it may have
    // shrunk since, or the read stopped early.
    sink.ReleaseRest();
    loader.EndAppend(sort);
    CheckIO(channel);
}

IOCode FileResult::Code() const {
    if (!Failure) return kNoError;
    try {
        std::rethrow_exception(Failure);
    } catch (const EInOutError& e) {
        return e.Code();
    } catch (...) {
        return kNoError;
    }
}

FileResult LoadAddressFile(AddressList& list, const std::string& path, SortState sort) {
    FileResult result;
    FileReader channel;
    return Run(result, [&] {
        channel.OpenRead(path);
        result.File = channel.Identity();
        CheckIO(channel);
        // From here on a failure has replaced the list.
        result.Done = Reached::Part;
        ReadAddresses(list, channel, sort);
        channel.Close();
        CheckIO(channel);
        result.Done = Reached::All;
    });
}

FileResult SaveAddressFile(const AddressList& list, const std::string& path) {
    FileWriter channel;
    return SaveAddressFile(list, path, channel);
}

FileResult SaveAddressFile(const AddressList& list, const std::string& path, const FileIdentity& seen) {
    FileWriter channel;
    if (!AddressWriter(channel).Create(path, seen)) {
        FileResult changed;
        changed.Changed = true;
        changed.File = channel.Identity();
        return changed;
    }
    return WriteAndClose(list, channel);
}

FileResult SaveNewAddressFile(const AddressList& list, const std::string& path, const std::string& accessLike) {
    FileWriter channel;
    AddressWriter(channel).CreateNew(path, accessLike);
    return WriteAndClose(list, channel);
}

FileResult SaveAddressFile(const AddressList& list, const std::string& path, FileWriter& channel) {
    AddressWriter(channel).Create(path);
    return WriteAndClose(list, channel);
}

}  // namespace quorvel
