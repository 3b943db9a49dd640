// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"
#include "Parallel.h"

namespace quorvel {

namespace {
// Blocks large enough that a write call costs little per byte, and small
// enough to stay in the processor's cache while the system copies them out.
constexpr size_t kBufferSize = 256 << 10;
// Files from this size on are read in two halves at once; for smaller ones
// a second thread costs more than it saves.
constexpr uint64_t kHalvesFrom = 4 << 20;
}  // namespace

// ---------------------------------------------------------------------------
// Reading

FileReader::FileReader(SystemCalls& calls) : calls_(calls) {}

FileReader::~FileReader() {
    if (fd_ >= 0) ::close(fd_);
}

void FileReader::OpenRead(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_ = path;
    identity_ = FileIdentity();
    identity_.Known = true;  // none, until one is open
    // Only a regular file is read. Opening without waiting keeps a pipe
    // without a writer or a terminal device from holding the program up
    // before it can tell what the name is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st{};
    if (fd < 0) {
        const int err = errno;
        // a socket, or a device without its driver, cannot be opened at all
        SetIOError(::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? kAccessDenied : IOCodeFromErrno(err, path));
        return;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetIOError(kAccessDenied);  // a folder, a device, a pipe or a socket
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    fileSize_ = static_cast<uint64_t>(st.st_size);
    identity_ = IdentityOf(st);
    done_ = false;
}

void FileReader::ReadLines(LineSink& sink) {
    if (fd_ < 0) {
        SetIOError(kNotOpen);
        return;
    }
    if (done_) return;  // the data has been taken
    done_ = true;
    std::unique_ptr<LineSink> tail = fileSize_ >= kHalvesFrom && SecondCore() ? sink.SecondHalf() : nullptr;
    if (!tail) {
        LineReader reader(fd_, calls_, sink, fileSize_);
        char* text = nullptr;
        size_t length = 0;
        while (reader.Next(text, length)) sink.Line(text, length);
        if (reader.Error() != 0) SetIOError(IOCodeFromErrno(reader.Error(), path_));
        return;
    }
    // A large file is read as two halves at once, each by the line rules;
    // the tail's lines count only where the head's reading ends where the
    // tail's begins (no end marker, no failure before).
    const LineSpan halves[2] = {{LineSpan::Head, fileSize_ / 2}, {LineSpan::Tail, fileSize_ / 2}};
    LineSink* sinks[2] = {&sink, tail.get()};
    std::unique_ptr<LineReader> readers[2];
    std::exception_ptr failed[2];
    Both(true, [&](int h) {
        try {
            readers[h] = std::make_unique<LineReader>(fd_, calls_, *sinks[h], fileSize_, halves[h]);
            char* text = nullptr;
            size_t length = 0;
            while (readers[h]->Next(text, length)) sinks[h]->Line(text, length);
        } catch (...) {
            failed[h] = std::current_exception();
        }
    });
    if (failed[0]) std::rethrow_exception(failed[0]);
    if (readers[0]->Error() != 0) {
        SetIOError(IOCodeFromErrno(readers[0]->Error(), path_));
        return;
    }
    if (readers[0]->EndedByMarker()) return;
    sink.AppendSecondHalf(*tail);
    if (failed[1]) std::rethrow_exception(failed[1]);
    if (readers[1]->Error() != 0) SetIOError(IOCodeFromErrno(readers[1]->Error(), path_));
}

void FileReader::Close() {
    if (fd_ < 0) {
        SetIOError(kNotOpen);
        return;
    }
    ::close(fd_);
    fd_ = -1;
}

// ---------------------------------------------------------------------------
// Writing

FileWriter::FileWriter(SystemCalls& calls) : file_(calls) {}

FileWriter::~FileWriter() = default;

void FileWriter::Create(const std::string& path) {
    file_.Expect(FileIdentity());
    Start(file_.Open(path));
}

bool FileWriter::Create(const std::string& path, const FileIdentity& expected) {
    file_.Expect(expected);
    const IOCode code = file_.Open(path);
    if (code == kFileChanged) {
        open_ = false;
        return false;
    }
    Start(code);
    return true;
}

void FileWriter::CreateNew(const std::string& path, const std::string& accessLike) {
    Start(file_.OpenNew(path, accessLike));
}

void FileWriter::Start(IOCode code) {
    open_ = false;
    if (code) {
        SetIOError(code);
        return;
    }
    open_ = true;
    buf_.resize(kBufferSize);
    end_ = 0;
}

void FileWriter::Put(const char* p, size_t n) {
    while (n > 0) {
        const size_t m = std::min(kBufferSize - end_, n);
        std::memcpy(buf_.data() + end_, p, m);
        end_ += m;
        p += m;
        n -= m;
        if (end_ == kBufferSize) Flush();
    }
}

void FileWriter::Write(std::string_view text) {
    if (!open_) {
        SetIOError(kNotOpen);
        return;
    }
    Put(text.data(), text.size());
}

void FileWriter::WriteLineEnd() { Write(std::string_view("\r\n", 2)); }

void FileWriter::WriteLine(std::string_view line) {
    if (!open_) {
        SetIOError(kNotOpen);
        return;
    }
    if (line.size() + 2 <= kBufferSize - end_) {
        char* p = buf_.data() + end_;
        std::memcpy(p, line.data(), line.size());
        p[line.size()] = '\r';
        p[line.size() + 1] = '\n';
        end_ += line.size() + 2;
        if (end_ == kBufferSize) Flush();
        return;
    }
    Put(line.data(), line.size());
    Put("\r\n", 2);
}

void FileWriter::Flush() {
    // After a failure the new file is lost anyway; keep the first error.
    if (PendingIOError() == kNoError) {
        if (const IOCode code = file_.Write(buf_.data(), end_)) SetIOError(code);
    }
    end_ = 0;
}

void FileWriter::Close() {
    if (!open_) {
        SetIOError(kNotOpen);
        return;
    }
    open_ = false;
    if (end_ > 0) Flush();
    if (PendingIOError() != kNoError) {
        file_.Discard();
        return;
    }
    if (const IOCode code = file_.Commit()) SetIOError(code);
}

}  // namespace quorvel
