#pragma once
// The text channel over a file.
//
// Reading applies the format's rules exactly: LF or CR LF ends a line, any
// other CR is dropped, the end of the data ends the last line, a 0x1A at the
// start of a line ends the data, and a 0x1A inside a line ends the line and
// the data only where it stands at a file offset that is a multiple of 128.
// Blocks are read far larger than 128 bytes; the 0x1A rule goes by offset.
//
// Writing never touches the target until everything is on disk: the bytes go
// to a new, unnamed file in the target's folder, which Close flushes, names
// and renames over the target. A channel destroyed without a successful
// Close drops that file, so a failed save leaves the old file as it was. A
// save killed in the moment between naming and renaming leaves the complete
// new file under its hidden name, which the next save replaces.
//
// Large files move on a second thread where the machine has one: a bulk
// read (ReadLines) fetches the next bytes while this thread takes the lines
// that have arrived, and a save writes one full buffer while the next one
// fills. Lines, their order and the bytes written are the same either way.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TextChannel.h"

namespace quorvel {

// Takes the lines of a bulk read (FileChannel::ReadLines).
class LineSink {
public:
    virtual ~LineSink() = default;
    // Memory for at least `n` bytes that stays where it is as long as the
    // sink keeps lines in it; `size` gets its actual size (at least n).
    virtual char* Room(size_t n, size_t& size) = 0;
    // One whole line without its line end and without its CRs, lying in
    // memory from Room; its bytes are the sink's. text[length] is readable
    // and holds LF, CR or 0x1A, never a comma.
    virtual void Line(char* text, size_t length) = 0;
};

class FileChannel : public TextChannel {
public:
    FileChannel();
    ~FileChannel() override;
    FileChannel(const FileChannel&) = delete;
    FileChannel& operator=(const FileChannel&) = delete;

    // Open an existing file for reading. Failure: pending error.
    void OpenRead(const std::string& path);
    // Create (or replace) a file for writing. Failure: pending error.
    void Create(const std::string& path);

    void Write(std::string_view text) override;
    void WriteLineEnd() override;  // CR LF
    bool Eof() override;
    std::string ReadLine() override;
    void ReadLineInto(std::string& line) override;
    void Close() override;

    // Reads the rest of the data by the same rules as ReadLine, straight into
    // the sink's memory, and hands over each line. Stops at the end of the
    // data, or at a failure (pending error): the line being read then is not
    // handed over. Eof() is true afterwards.
    void ReadLines(LineSink& sink);
    // Writes one line and the line end, as Write(line) and WriteLineEnd()
    // would, without the calls through the channel interface.
    void WriteLine(std::string_view line) override;

    // The size of the open file for reading, as a hint for the reader.
    uint64_t FileSize() const { return fileSize_; }

protected:
    // The system calls, so tests can make them fail. Each returns the
    // number of bytes or -1 with errno set, like read/write/fsync. SysRead
    // and SysWrite may be called on the channel's second thread (one call
    // at a time), which ends before ReadLines, Close or the destructor does.
    virtual long SysRead(int fd, char* buf, unsigned long n);
    virtual long SysWrite(int fd, const char* buf, unsigned long n);
    virtual int SysSync(int fd);

    // Ends the second thread and drops an unfinished new file, as the
    // destructor does. A subclass that overrides the calls above calls it in
    // its own destructor, so no call reaches a half-destroyed object.
    void Discard();

private:
    enum class Mode { Closed, Read, Write };
    bool Fill();          // reading: fetches the next block; false at the end of the data
    void Flush();         // writing: hands the full buffer to the file
    void Put(const char* p, size_t n);  // writing: into the buffer
    int WriteAll(const char* p, size_t n);  // writing: into the file; errno or 0
    void StopWriter();    // writing: waits for the writer thread and ends it
    struct Writer;
    void WriterLoop(Writer& w);
    void Abandon();       // writing: removes the unfinished new file
    void NameNewFile();   // writing: gives the unnamed new file its hidden name

    Mode mode_ = Mode::Closed;
    int fd_ = -1;
    std::string path_;     // as given
    std::string target_;   // writing: the file that is replaced (symbolic links resolved)
    std::string temp_;     // writing: the hidden name of the new file beside it, once it has one
    std::vector<char> buf_;
    size_t pos_ = 0, end_ = 0;  // reading: the unread bytes of buf_; writing: end_ is the fill
    std::unique_ptr<Writer> writer_;  // writing: writes one buffer while the next fills
    bool writeAlone_ = false;         // writing: no writer thread could be started
    uint64_t written_ = 0;      // writing: bytes handed to the file
    uint64_t synced_ = 0;       // writing: bytes whose write-back has been started
    uint64_t blockOffset_ = 0;  // file offset of buf_[0]
    uint64_t fileSize_ = 0;
    bool atEnd_ = false;        // reading: nothing more can be fetched (file end or failure)
};

}  // namespace quorvel
