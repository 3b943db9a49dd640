// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sinks for a channel's read that take each line out as it comes instead of
// keeping it where the reader put it: the data tests, the fuzz targets and
// the benchmarks read files this way as a reference. Without a second half,
// so one reader reads the whole file from its start to its end.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "TextChannel.h"

namespace quorvel::test {

// Memory in two blocks in turn: a line the reader moves out of one still
// lies in memory that stays.
class TwoBlockSink : public LineSink {
public:
    char* Buffer(size_t n, size_t& size) override {
        std::vector<char>& block = blocks_[next_];
        next_ = 1 - next_;
        if (block.size() < n) block.resize(std::max(n, size_t(64) << 10));
        size = block.size();
        return block.data();
    }

private:
    std::vector<char> blocks_[2];
    int next_ = 0;
};

// Keeps every line as a string of its own.
struct CollectedLines : TwoBlockSink {
    std::vector<std::string> lines;
    void Line(char* text, size_t length) override { lines.emplace_back(text, length); }
};

}  // namespace quorvel::test
