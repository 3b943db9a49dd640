#pragma once
// A line-oriented channel for 8-bit text, open either for reading or for
// writing. Operations do not throw: a failure is recorded as the pending
// I/O error, and the callers check it at fixed points (CheckIO).
#include <string>
#include <string_view>

namespace quorvel {

class TextChannel {
public:
    virtual ~TextChannel() = default;

    // Writing.
    virtual void Write(std::string_view text) = 0;
    virtual void WriteChar(char c) { Write(std::string_view(&c, 1)); }
    virtual void WriteLineEnd() = 0;
    // One line and the line end; a channel may take them in one step.
    virtual void WriteLine(std::string_view line) {
        Write(line);
        WriteLineEnd();
    }

    // Reading. Eof consumes nothing. ReadLine returns the line without its
    // line end and consumes the line end.
    virtual bool Eof() = 0;
    virtual std::string ReadLine() = 0;
    // The same, into a string whose storage is reused.
    virtual void ReadLineInto(std::string& line) { line = ReadLine(); }

    // Hands buffered bytes over and releases the file or print job.
    virtual void Close() = 0;

    // The pending I/O error (0: none); taking it clears it.
    int TakeIOError() { int e = pending_; pending_ = 0; return e; }
    int PendingIOError() const { return pending_; }

protected:
    static constexpr int kNotOpen = 103;  // an operation on a channel that is not open

    // Keeps the first error until it is taken.
    void SetIOError(int code) { if (pending_ == 0) pending_ = code; }

private:
    int pending_ = 0;
};

// Raises EInOutError when the channel has a pending error, clearing it.
void CheckIO(TextChannel& channel);

}  // namespace quorvel
