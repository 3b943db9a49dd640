// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Temporary files for the data tests.
#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include <gtest/gtest.h>

#include "FileChannel.h"
#include "LineCollector.h"

namespace quorvel::test {

// A fresh folder under the system's temp folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/quorvel-test-XXXXXX";
        path_ = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ignored;  // what cannot be removed stays, as with rm -rf
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The lines of a file as a channel's read hands them over, through one
// reader (a sink without a second half): the line rules applied once from
// the start to the end. Empty, and a failure of the test, when the file
// cannot be read.
inline std::vector<std::string> LinesOf(const std::string& path, SystemCalls& calls = SystemCalls::Plain()) {
    CollectedLines sink;
    FileReader channel(calls);
    channel.OpenRead(path);
    channel.ReadLines(sink);
    channel.Close();
    EXPECT_EQ(channel.TakeIOError(), kNoError) << path;
    return sink.lines;
}

}  // namespace quorvel::test
