// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Inside AddressList: how the bytes of its rows are held. Only the list's
// own sources include this.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "AddressList.h"
#include "BigMemory.h"

namespace quorvel {

inline constexpr size_t kChunk = 1 << 20;
inline constexpr uint8_t kLongRow = 0xFF;

// A row whose fields do not fit the short form.
struct AddressList::LongRow {
    const char* bytes;
    uint32_t start[FieldCount];
    uint32_t end[FieldCount];
};

// Field bytes live in large chunks that never move, so rows can point into
// them. Text replaced by an edit stays behind until the list is cleared;
// edits come at typing speed, so that waste stays small.
struct AddressList::Store {
    struct Chunk {
        char* p;
        size_t size;
    };
    std::vector<Chunk> chunks;
    std::mutex mutex;  // over chunks
    char* cur = nullptr;
    size_t left = 0;

    ~Store() { Release(); }

    char* NewChunk(size_t size) {
        // The two halves of a file being read ask for buffers at the same time.
        std::lock_guard<std::mutex> lock(mutex);
        chunks.reserve(chunks.size() + 1);
        char* p = static_cast<char*>(BigAlloc(size));  // not zeroed: pages are touched only when written
        chunks.push_back(Chunk{p, size});
        return p;
    }
    char* Allocate(size_t n, size_t align = 1) {
        size_t pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(cur)) & (align - 1);
        if (n + pad > left) {
            const size_t size = std::max(n + align, kChunk);
            cur = NewChunk(size);
            left = size;
            pad = static_cast<size_t>(-reinterpret_cast<uintptr_t>(cur)) & (align - 1);
        }
        char* p = cur + pad;
        cur += n + pad;
        left -= n + pad;
        return p;
    }
    // A chunk of its own for a bulk load; the edits' chunk stays current.
    char* Buffer(size_t n, size_t& size) {
        // Bytes to spare after the end, where short-form rows of a last line
        // with missing fields point to.
        constexpr size_t kSlack = 16;
        char* p = NewChunk(n + kSlack);
        size = n;
        return p;
    }
    void ReleaseBufferAfter(const char* p, const char* used) {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = chunks.size(); i > 0; --i) {
            const Chunk& c = chunks[i - 1];
            if (c.p != p) continue;
            const bool inside = used >= c.p && used <= c.p + c.size;
            BigTrim(c.p, c.size, inside ? static_cast<size_t>(used - c.p) : 0);
            return;
        }
    }
    void Release() {
        for (const Chunk& c : chunks) BigFree(c.p, c.size);
        chunks.clear();
        cur = nullptr;
        left = 0;
    }
};

inline std::string_view AddressList::FieldOf(const Row& r, int i) {
    if (r.data == nullptr) return std::string_view();
    if (r.end[FieldCount - 1] != kLongRow) {
        const unsigned start = i == 0 ? 0u : r.end[i - 1] + 1u;
        return std::string_view(r.data + start, r.end[i] - start);
    }
    const LongRow& l = *reinterpret_cast<const LongRow*>(r.data);
    return std::string_view(l.bytes + l.start[i], l.end[i] - l.start[i]);
}

}  // namespace quorvel
