#pragma once
// Replaces a file as a whole or not at all.
//
// The new content goes to a new, unnamed file in the target's folder; the
// target is touched only when Commit has that file complete on disk, and
// then in one step: the file is named and renamed over the target, and the
// folder is flushed. A SafeFile dropped without a successful Commit removes
// its new file, so a failed save leaves the old file as it was. The new
// file's hidden name is drawn at random, new for every save, and taken only
// when no file has it: no other file is ever touched, and saves of one file
// at the same time keep apart. A save killed in the moment between naming
// and renaming leaves the complete new file under its hidden name.
//
// Only a regular file or a new name is a target. Symbolic links are
// followed, so the link stays and the file it points to gets the new
// content; in a sticky folder that everyone may write to, only links of the
// user's own or of the folder's owner are.
//
// The new file keeps the old one's owner, group, mode, access list and
// other extended attributes. Where the user may not give it all of them,
// or the old file has more names than one (hard links), the old file is
// rewritten in place instead, after a complete copy of it has been put
// beside it under a hidden name; that copy goes once the new content is on
// disk, or once the old content is back after a failure half-way.
//
// Failures are error codes in the numbering of the error messages
// (Errors.h).
#include <cstdint>
#include <string>
#include <sys/stat.h>

#include "SystemCalls.h"

namespace quorvel {

class SafeFile {
public:
    explicit SafeFile(SystemCalls& calls = SystemCalls::Plain());
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Starts the new content of `path`. Returns 0 or the error code; a
    // target that is read-only or no regular file, or a link that is not to
    // be followed, is refused (5).
    int Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // Appends bytes to the new content, all of them or a failure. Returns 0
    // or the error code.
    int Write(const char* p, size_t n);
    // Puts the new content in the target's place (see above). Returns 0 or
    // the error code; on a failure the target is as it was.
    int Commit();
    // Drops the new content; the target stays as it was.
    void Discard();

private:
    int NewFile(std::string& name);  // descriptor, or -code
    int LinkUnder(int fd, std::string& name);
    bool TakeOver(const struct stat& old);
    int RewriteInPlace();
    int Copy(int from, int to, uint64_t& size);
    void SyncFolder();

    SystemCalls& calls_;
    int fd_ = -1;
    std::string target_;   // the file that is replaced (symbolic links resolved)
    std::string temp_;     // the hidden name of the new file, once it has one
    uint64_t written_ = 0;  // bytes written
    uint64_t synced_ = 0;   // bytes whose write-back has been started
    bool inPlace_ = false;  // the old file gets the new content itself
};

}  // namespace quorvel
