// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line rules of the address file, written once; every reader of a file
// goes through them.
//
// LF ends a line, and a CR directly before it belongs to the line end. Any
// other CR is dropped. The end of the data ends the last line. A 0x1A at the
// start of a line ends the data; one inside a line ends the line and the
// data only where its file offset is a multiple of 128 (where the next
// 128-byte block of the file begins). Everything else, other control bytes
// included, is part of the line, and a line may be of any length.
#include <cstddef>
#include <cstdint>

namespace quorvel {

class SystemCalls;

// Memory for the bytes of a file being read: buffers the reader asks for,
// one after the other.
class LineBuffers {
public:
    virtual ~LineBuffers() = default;
    // At least `n` bytes; `size` gets their actual number. Memory given
    // earlier stays valid at least until this returns (the reader moves an
    // unfinished line out of it).
    virtual char* Buffer(size_t n, size_t& size) = 0;
};

// Which lines of the file a reader gives: all of them, or those of one of
// the two halves the file splits into at offset `at`. The head is every line
// up to and including the first whose LF lies at `at` or later; the tail is
// every line after that one. Head and tail together are the whole file's
// lines, as long as the head does not end the data early (EndedByMarker).
struct LineSpan {
    enum Kind { Whole, Head, Tail } kind = Whole;
    uint64_t at = 0;
};

class LineReader {
public:
    // Reads the open file `fd` from offset 0 (a tail: from `span.at`),
    // through `calls`, into buffers from `buffers`. `expected` is the number
    // of bytes the file is thought to hold (0: unknown), so one buffer can be
    // asked for at once.
    LineReader(int fd, SystemCalls& calls, LineBuffers& buffers, uint64_t expected, LineSpan span = LineSpan());
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, without its line end and its CRs, lying in a buffer: text[length] is readable and holds LF, CR or 0x1A. False at
    // the end of the data or after a failed read; the line being read then
    // is not given.
    bool Next(char*& text, size_t& length);
    // Whether Next would give no more line. Takes nothing.
    bool AtEnd();
    // errno of a failed read (0: none).
    int Error() const { return error_; }
    // Whether an end marker ended the data (no later line belongs to it).
    bool EndedByMarker() const { return marker_; }

private:
    void Fetch();   // more bytes, or the end, or a failure
    void Cut(size_t stop, char*& text, size_t& length);

    int fd_;
    SystemCalls& calls_;
    LineBuffers& buffers_;
    uint64_t expected_;
    char* text_ = nullptr;  // bytes of the file from offset base_
    size_t cap_ = 0;        // size of the memory at text_
    size_t len_ = 0;        // bytes read into it
    size_t line_ = 0;       // start of the next line
    size_t scan_ = 0;       // where the search for its LF goes on
    uint64_t base_ = 0;     // file offset of text_[0]
    LineSpan span_;
    bool skipping_ = false; // a tail's bytes before its first line
    bool fileEnd_ = false;  // every byte of the file is in
    bool ended_ = false;    // no more lines
    bool marker_ = false;   // ended by an end marker
    int error_ = 0;
};

}  // namespace quorvel
