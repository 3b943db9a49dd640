// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text channels over a file: FileReader reads one by the line rules
// (LineReader.h), FileWriter replaces one safely (SafeFile.h), writing CR LF
// line ends.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

    // Straight into the sink's memory, the file's bytes copied once; the
    // data is read once, a second call hands over nothing.
    void ReadLines(LineSink& sink) override;
    uint64_t SizeHint() const override { return fileSize_; }
    void Close() override;
    // The file OpenRead opened; after a failed OpenRead, none (Known, and
    // not Exists).
    const FileIdentity& Identity() const { return identity_; }

private:
    SystemCalls& calls_;
    int fd_ = -1;
    std::string path_;
    uint64_t fileSize_ = 0;
    bool done_ = false;  // a read has taken the data
    FileIdentity identity_;
};

class FileWriter : public TextWriter {
public:
    // `calls` must outlive the channel.
    explicit FileWriter(SystemCalls& calls = SystemCalls::Plain());
    ~FileWriter() override;

    // Create (or replace) a file for writing. Failure: pending error.
    void Create(const std::string& path);
    // The same, replacing only the file `expected` (SafeFile::Expect).
    // False when the name holds another file: nothing is opened, no error
    // is pending, and Identity() is the file found. True otherwise, the
    // channel open or its failure pending.
    [[nodiscard]] bool Create(const std::string& path, const FileIdentity& expected);
    // After Create found another file, that file; after a successful Close,
    // the file written (SafeFile::Identity).
    const FileIdentity& Identity() const { return file_.Identity(); }
    // The extension of the files written (SafeFile::SetExtension).
    void SetExtension(std::string extension) { file_.SetExtension(std::move(extension)); }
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
    void Start(IOCode code);  // after the file's Open: kNoError, or the error code
    void Flush();  // hands the buffered bytes to the file
    void Put(const char* p, size_t n);

    bool open_ = false;
    SafeFile file_;
    std::vector<char> buf_;
    size_t end_ = 0;  // bytes in buf_
};

}  // namespace quorvel
