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
// to a new file beside it, which Close flushes and renames over the target.
// A channel destroyed without a successful Close removes that file, so a
// failed save leaves the old file as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "TextChannel.h"

namespace quorvel {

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

    // The size of the open file for reading, as a hint for the reader.
    uint64_t FileSize() const { return fileSize_; }

protected:
    // The system calls, so tests can make them fail. Each returns the
    // number of bytes or -1 with errno set, like read/write/fsync.
    virtual long SysRead(int fd, char* buf, unsigned long n);
    virtual long SysWrite(int fd, const char* buf, unsigned long n);
    virtual int SysSync(int fd);

private:
    enum class Mode { Closed, Read, Write };
    bool Fill();          // reading: fetches the next block; false at the end of the data
    void Flush();         // writing: hands the buffer to the file
    void Abandon();       // writing: removes the unfinished new file

    Mode mode_ = Mode::Closed;
    int fd_ = -1;
    std::string path_;     // as given
    std::string target_;   // writing: the file that is replaced (symbolic links resolved)
    std::string temp_;     // writing: the new file beside it
    std::vector<char> buf_;
    size_t pos_ = 0, end_ = 0;
    uint64_t blockOffset_ = 0;  // file offset of buf_[0]
    uint64_t fileSize_ = 0;
    bool atEnd_ = false;        // reading: nothing more can be fetched (file end or failure)
};

}  // namespace quorvel
