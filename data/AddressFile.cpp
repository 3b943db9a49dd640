#include "AddressFile.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "AddressList.h"
#include "FileChannel.h"
#include "TextChannel.h"

namespace quorvel {

namespace {

// Splits a line at its first seven commas; pieces after the eighth are
// never used.
void SplitLine(std::string_view line, std::string_view (&fields)[FieldCount]) {
    size_t at = 0;
    for (int i = 0; i < FieldCount; ++i) {
        if (at > line.size()) {
            fields[i] = std::string_view();
            continue;
        }
        const char* start = line.data() + at;
        const size_t rest = line.size() - at;
        const void* comma = rest ? std::memchr(start, ',', rest) : nullptr;
        const size_t len = comma ? static_cast<size_t>(static_cast<const char*>(comma) - start) : rest;
        fields[i] = std::string_view(start, len);
        at += len + 1;
    }
}

// Makes rows of the lines of a bulk read, right where the channel put them.
class ListSink : public LineSink {
public:
    explicit ListSink(AddressList& list) : list_(list) {}

    char* Room(size_t n, size_t& size) override { return list_.Room(n, size); }

    void Line(char* text, size_t length) override {
        if (length > std::numeric_limits<uint32_t>::max() - FieldCount) throw std::length_error("line too long");
        // Field k ends at the (k+1)-th comma; a missing field is empty and
        // sits one byte after the one before it.
        uint32_t ends[FieldCount];
        size_t at = 0;
        int k = 0;
        for (; k < FieldCount; ++k) {
            const void* comma = at < length ? std::memchr(text + at, ',', length - at) : nullptr;
            if (comma == nullptr) break;
            ends[k] = static_cast<uint32_t>(static_cast<const char*>(comma) - text);
            at = ends[k] + 1;
        }
        if (k < FieldCount) {
            ends[k] = static_cast<uint32_t>(length);
            for (int j = k + 1; j < FieldCount; ++j) ends[j] = ends[j - 1] + 1;
        }
        list_.AppendSeparated(text, ends);
    }

private:
    AddressList& list_;
};

}  // namespace

std::string_view GetField(std::string_view line, int n) {
    std::string_view fields[FieldCount];
    if (n < 0 || n >= FieldCount) return std::string_view();
    SplitLine(line, fields);
    return fields[n];
}

void WriteAddresses(const AddressList& list, TextChannel& channel) {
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

void ReadAddresses(AddressList& list, TextChannel& channel, SortState sort) {
    list.Clear();
    auto* file = dynamic_cast<FileChannel*>(&channel);
    list.BeginAppend(file ? static_cast<size_t>(file->FileSize()) : 0);
    // The rows read so far are placed and shown even when reading fails.
    try {
        if (file) {
            // The file's bytes go once, straight into the list's store.
            ListSink sink(list);
            file->ReadLines(sink);
        } else {
            std::string line;
            std::string_view fields[FieldCount];
            while (true) {
                const bool eof = channel.Eof();
                CheckIO(channel);
                if (eof) break;
                channel.ReadLineInto(line);
                CheckIO(channel);
                SplitLine(line, fields);
                list.AppendFields(fields);
            }
        }
    } catch (...) {
        list.EndAppend(sort);
        throw;
    }
    list.EndAppend(sort);
    CheckIO(channel);
}

void LoadAddressFile(AddressList& list, const std::string& path, SortState sort, bool* reading) {
    FileChannel channel;
    channel.OpenRead(path);
    CheckIO(channel);
    if (reading) *reading = true;
    ReadAddresses(list, channel, sort);
    channel.Close();
    CheckIO(channel);
}

void SaveAddressFile(const AddressList& list, const std::string& path) {
    FileChannel channel;
    SaveAddressFile(list, path, channel);
}

void SaveAddressFile(const AddressList& list, const std::string& path, FileChannel& channel) {
    channel.Create(path);
    CheckIO(channel);
    WriteAddresses(list, channel);
    channel.Close();
    CheckIO(channel);
}

}  // namespace quorvel
