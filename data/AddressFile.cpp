#include "AddressFile.h"

#include <cstring>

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

}  // namespace

std::string_view GetField(std::string_view line, int n) {
    std::string_view fields[FieldCount];
    if (n < 0 || n >= FieldCount) return std::string_view();
    SplitLine(line, fields);
    return fields[n];
}

void WriteAddresses(const AddressList& list, TextChannel& channel) {
    const size_t n = list.Count();
    for (size_t i = 0; i < n; ++i) {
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
    const auto* file = dynamic_cast<const FileChannel*>(&channel);
    list.BeginAppend(file ? static_cast<size_t>(file->FileSize()) : 0);
    // The rows read so far are placed and shown even when reading fails.
    try {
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
    } catch (...) {
        list.EndAppend(sort);
        throw;
    }
    list.EndAppend(sort);
}

}  // namespace quorvel
