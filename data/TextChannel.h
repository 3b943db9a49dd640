// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Line-oriented channels for 8-bit text: a reading side (TextReader) and a
// writing side (TextWriter). Operations do not throw: a failure is recorded
// as the pending I/O error (an IOCode, Errors.h), and the callers check it
// at fixed points (CheckIO).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Errors.h"
#include "LineReader.h"

namespace quorvel {

class TextChannel {
public:
    // A channel holds a file or a print job: it is never copied.
    TextChannel() = default;
    TextChannel(const TextChannel&) = delete;
    TextChannel& operator=(const TextChannel&) = delete;
    virtual ~TextChannel() = default;

    // Hands buffered bytes over and releases the file or print job.
    virtual void Close() = 0;

    // The pending I/O error (kNoError: none); taking it clears it.
    [[nodiscard]] IOCode TakeIOError() {
        const IOCode e = pending_;
        pending_ = kNoError;
        return e;
    }
    [[nodiscard]] IOCode PendingIOError() const { return pending_; }

protected:
    // Keeps the first error until it is taken.
    void SetIOError(IOCode code) {
        if (pending_ == kNoError) pending_ = code;
    }

private:
    IOCode pending_ = kNoError;
};

// Takes the lines of a whole read (TextReader::ReadLines).
class LineSink : public LineBuffers {
public:
    // One whole line without its line end and without its CRs, lying in
    // memory from Buffer; its bytes are the sink's. text[length] is readable
    // and holds LF, CR or 0x1A, never a comma.
    virtual void Line(char* text, size_t length) = 0;
    // A sink for the lines of the second half of the same data, which a
    // reader may fill on another thread while this one takes the lines of
    // the first half (nullptr: the data goes through this sink alone). The
    // two may call Buffer at the same time; nothing else of theirs is shared.
    virtual std::unique_ptr<LineSink> SecondHalf() { return nullptr; }
    // Adds the lines of a sink from SecondHalf, once its reading is over,
    // after all of this sink's own. One that is not added is dropped with
    // its lines.
    virtual void AppendSecondHalf(LineSink& second) { (void)second; }
};

class TextReader : public TextChannel {
public:
    // Reads the data and hands over each line. Stops at the end of the
    // data, or at a failure (pending error): the line being read then is
    // not handed over.
    virtual void ReadLines(LineSink& sink) = 0;
    // The number of bytes the data is thought to hold (0: unknown).
    virtual uint64_t SizeHint() const { return 0; }
};

class TextWriter : public TextChannel {
public:
    virtual void Write(std::string_view text) = 0;
    virtual void WriteChar(char c) { Write(std::string_view(&c, 1)); }
    virtual void WriteLineEnd() = 0;
    // One line and the line end; a channel may take them in one step.
    virtual void WriteLine(std::string_view line) {
        Write(line);
        WriteLineEnd();
    }
};

// Raises EInOutError when the channel has a pending error, clearing it.
void CheckIO(TextChannel& channel);

}  // namespace quorvel
