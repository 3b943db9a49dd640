// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "SystemCalls.h"

namespace quorvel {

namespace {

constexpr char kEndMarker = 0x1A;
// Bytes asked for by one read.
constexpr size_t kBlock = 1 << 20;

// Drops the CRs of text[0, n) in place and returns the new length.
size_t DropCRs(char* text, size_t n) {
    char* cr = static_cast<char*>(std::memchr(text, '\r', n));
    if (cr == nullptr) return n;
    char* out = cr;
    for (const char* p = cr + 1; p < text + n; ++p)
        if (*p != '\r') *out++ = *p;
    return static_cast<size_t>(out - text);
}

}  // namespace

LineReader::LineReader(int fd, SystemCalls& calls, LineBuffers& buffers, uint64_t expected, LineSpan span)
    : fd_(fd), calls_(calls), buffers_(buffers), expected_(expected), span_(span) {
    // A head's buffer is asked for as the whole file's: only the memory its
    // bytes are read into is ever touched, and a last line reaching far
    // into the tail need not move.
    if (span_.kind == LineSpan::Tail) {
        base_ = span_.at;
        skipping_ = true;
    }
}

void LineReader::Fetch() {
    const uint64_t at = base_ + len_;
    const size_t rest = expected_ > at ? static_cast<size_t>(expected_ - at) : 0;
    if (text_ == nullptr) {
        text_ = buffers_.Buffer(rest + 4096, cap_);
    } else if (cap_ - len_ <= 1) {
        // The buffer is full: the unfinished line moves to a new one.
        const size_t keep = len_ - line_;
        size_t cap = 0;
        char* more = buffers_.Buffer(std::max(keep * 2, kBlock) + rest, cap);
        std::memcpy(more, text_ + line_, keep);
        text_ = more;
        cap_ = cap;
        base_ += line_;
        scan_ -= line_;
        len_ = keep;
        line_ = 0;
    }
    size_t want = std::min(kBlock, cap_ - len_ - 1);
    // A head reads little past its end: the tail reads those bytes.
    if (span_.kind == LineSpan::Head) {
        const uint64_t left = span_.at > at ? span_.at - at : 0;
        want = std::min<uint64_t>(want, std::max<uint64_t>(left, 64 << 10));
    }
    long n;
    do {
        n = calls_.Read(fd_, text_ + len_, want, at);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error_ = errno;
        ended_ = true;
        return;
    }
    if (n == 0) fileEnd_ = true;
    len_ += static_cast<size_t>(n);
}

void LineReader::Cut(size_t stop, char*& text, size_t& length) {
    // An end marker inside the line counts where a 128-byte block of the
    // file begins: the line and the data end before it.
    bool marker = false;
    for (uint64_t at = (base_ + line_ + 127) / 128 * 128; at < base_ + stop; at += 128) {
        if (text_[at - base_] == kEndMarker) {
            stop = static_cast<size_t>(at - base_);
            marker = true;
            break;
        }
    }
    size_t n = stop - line_;
    if (n > 0 && text_[line_ + n - 1] == '\r') --n;  // the CR of a CR LF, or a lone CR at the end
    const size_t kept = DropCRs(text_ + line_, n);
    if (kept != n) text_[line_ + kept] = '\n';  // inside the old line: the bytes after it are stale
    text = text_ + line_;
    length = kept;
    if (marker) {
        ended_ = marker_ = true;
    } else {
        line_ = scan_ = stop + 1;
        // the line whose LF ends a head
        if (span_.kind == LineSpan::Head && base_ + stop >= span_.at) ended_ = true;
    }
}

bool LineReader::Next(char*& text, size_t& length) {
    while (!ended_) {
        if (skipping_ && len_ > 0) {
            // A tail's first line begins after its first LF; the bytes
            // before it are the head's, and their memory is used again.
            if (const void* lf = std::memchr(text_, '\n', len_)) {
                line_ = scan_ = static_cast<size_t>(static_cast<const char*>(lf) - text_) + 1;
                skipping_ = false;
            } else {
                base_ += len_;
                len_ = 0;
            }
        }
        if (!skipping_ && line_ < len_) {
            if (text_[line_] == kEndMarker) {
                ended_ = marker_ = true;
                break;
            }
            if (const void* lf = std::memchr(text_ + scan_, '\n', len_ - scan_)) {
                Cut(static_cast<size_t>(static_cast<const char*>(lf) - text_), text, length);
                return true;
            }
            scan_ = len_;
        }
        if (fileEnd_) {
            if (!skipping_ && line_ < len_) {
                // The end of the data ends the last line.
                text_[len_] = '\n';
                Cut(len_, text, length);
                return true;
            }
            ended_ = true;
            break;
        }
        Fetch();
    }
    return false;
}

bool LineReader::AtEnd() {
    while (!ended_ && line_ == len_ && !fileEnd_) Fetch();
    if (ended_ || line_ >= len_) return true;
    return text_[line_] == kEndMarker;
}

}  // namespace quorvel
