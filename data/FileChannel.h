// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text channels over a file: FileReader reads one by the line rules
// (LineReader.h), FileWriter replaces one safely (SafeFile.h), writing CR LF
// line ends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SafeFile.h"
#include "SystemCalls.h"
#include "TextChannel.h"

namespace quorvel {

class FileReader : public TextReader {
public:
    // `calls` must outlive the channel.
    explicit FileReader(SystemCalls& calls = SystemCalls::Plain());
    ~FileReader() override;

    // Open an existing regular file for reading. Failure: pending error;
    // any other kind of file is refused (kAccessDenied).
    void OpenRead(const std::string& path);

    bool Eof() override;
    void ReadLineInto(std::string& line) override;
    // Straight into the sink's memory, the file's bytes copied once.
    void ReadLines(LineSink& sink) override;
    uint64_t SizeHint() const override { return fileSize_; }
    void Close() override;
    // The file OpenRead opened; after a failed OpenRead, none (Known, and
    // not Exists).
    const FileIdentity& Identity() const { return identity_; }

private:
    // Memory for reading a line at a time: two blocks in turn.
    struct TwoBlocks : LineBuffers {
        std::vector<char> blocks[2];
        int next = 0;
        char* Buffer(size_t n, size_t& size) override;
    };
    bool Started();  // a line-at-a-time reading is under way, or starts now

    SystemCalls& calls_;
    int fd_ = -1;
    std::string path_;
    uint64_t fileSize_ = 0;
    TwoBlocks blocks_;
    std::unique_ptr<LineReader> lines_;  // reading a line at a time
    bool done_ = false;                  // a whole read has taken the data
    FileIdentity identity_;
};

class FileWriter : public TextWriter {
public:
    // `calls` must outlive the channel.
    explicit FileWriter(SystemCalls& calls = SystemCalls::Plain());
    ~FileWriter() override;

    // Create (or replace) a file for writing. Failure: pending error.
    void Create(const std::string& path);
    // The same, replacing only the file `expected` (SafeFile::Expect); the
    // pending error kFileChanged when another one is there.
    void Create(const std::string& path, const FileIdentity& expected);
    // After Create failed with kFileChanged, the file found; after a
    // successful Close, the file written (SafeFile::Identity).
    const FileIdentity& Identity() const { return file_.Identity(); }
    // Create a file where none is, and none may come meanwhile (SafeFile's
    // OpenNew). Failure: pending error.
    void CreateNew(const std::string& path, const std::string& accessLike);

    void Write(std::string_view text) override;
    void WriteLineEnd() override;  // CR LF
    // The line and CR LF, without the calls through the channel interface.
    void WriteLine(std::string_view line) override;
    // Everything to disk and in the file's place; or, on a failure, the
    // file as it was.
    void Close() override;

private:
    void Start(int code);  // after the file's Open: 0, or the error code
    void Flush();  // hands the buffered bytes to the file
    void Put(const char* p, size_t n);

    bool open_ = false;
    SafeFile file_;
    std::vector<char> buf_;
    size_t end_ = 0;  // bytes in buf_
};

}  // namespace quorvel
