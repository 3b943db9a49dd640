// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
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
// beside it, on disk, under a name the user sees and that the caller's file
// filter lists ("NAME (Sicherung).csv", numbered where that is taken, its
// extension the caller's: SetExtension),
// readable by whoever could read the old file; that copy goes once the new
// content is on disk, or once the old content is back after a failure
// half-way. A save killed while the old file is rewritten leaves it there.
//
// Saves of one file take turns: from Open until the new content is in
// place, a save holds a lock on the old file (an open file description
// lock, seen by every process). A second save waits for it, a few seconds
// at most, then fails with kSaveLocked, the old file as the first save
// left it. Where the file system has no locks, saves go on without.
//
// A save can be told which file it is to replace (Expect): with the lock
// held it checks that the name still holds that file, so no other save
// slips in between the check and the write.
//
// A save that holds the lock removes what killed saves of the same file
// left beside it under their hidden names: only files of the saving user,
// with one name, named by this scheme (whose last letters check the first
// ones, so a hidden file a person named alike stays). No running save can
// hold one of them, as a save makes its new file only once it has the lock.
//
// Failures are returned as IOCodes (Errors.h); kNoError is success. The
// names beside the target (the hidden ones, the backup copy's) are made by
// NamesBeside.h, the backup copy's access by AccessLists.h.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>

#include "Errors.h"
#include "FileIdentity.h"
#include "SystemCalls.h"

namespace quorvel {

// The identity of the file `st` describes.
FileIdentity IdentityOf(const struct stat& st);

class SafeFile {
public:
    explicit SafeFile(SystemCalls& calls = SystemCalls::Plain());
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Starts the new content of `path`. Returns kNoError or the error code;
    // a target that is read-only or no regular file, or a link that is not
    // to be followed, is refused (kAccessDenied).
    [[nodiscard]] IOCode Open(const std::string& path);
    // Starts a new file at `path`, where no file may be, now or at Commit:
    // nothing is ever replaced (the code of EEXIST when something is
    // there). It gets the group, mode and access list of `accessLike` where
    // that is a regular file, else those of any new file.
    [[nodiscard]] IOCode OpenNew(const std::string& path, const std::string& accessLike);
    // Appends bytes to the new content, all of them or a failure. Returns
    // kNoError or the error code.
    [[nodiscard]] IOCode Write(const char* p, size_t n);
    // Puts the new content in the target's place (see above). Returns
    // kNoError or the error code; on a failure the target is as it was.
    [[nodiscard]] IOCode Commit();
    // Drops the new content; the target stays as it was.
    void Discard();
    // The file the next Open is to replace, as it was last read or written
    // (not Known: whatever is there). When the name holds another file once
    // Open has the lock, or a file where there was none, Open touches
    // nothing and fails with kFileChanged. A file that has gone is no
    // obstacle.
    void Expect(const FileIdentity& file) { expected_ = file; }
    // After Open failed with kFileChanged: the file it found. After a
    // successful Commit: the file now at the name, with the new content.
    const FileIdentity& Identity() const { return identity_; }
    // How long Open waits for another save of the file.
    void SetLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }
    // The extension of the files this one writes, as the caller's file
    // filter lists them ("" by default): a backup copy's name ends in it
    // where the target's has none or has it in other letters (NameBeside).
    void SetExtension(std::string extension) { extension_ = std::move(extension); }

private:
    using Namer = std::function<std::string(int attempt)>;
    IOCode LockOld(struct stat& st, bool& exists);
    void RemoveLeftovers();
    IOCode NewFile(int& fd, std::string& name, const Namer& namer);
    IOCode LinkUnder(int fd, std::string& name, const Namer& namer);
    bool TakeOver(const struct stat& old);
    IOCode RewriteInPlace();
    IOCode Copy(int from, int to, uint64_t& size);
    void SyncFolder();

    SystemCalls& calls_;
    int fd_ = -1;
    int old_ = -1;         // the old file, locked where the file system has locks
    bool locked_ = false;  // old_ holds the lock
    std::string target_;   // the file that is replaced (symbolic links resolved)
    std::string temp_;     // the hidden name of the new file, once it has one
    uint64_t written_ = 0;  // bytes written
    uint64_t synced_ = 0;   // bytes whose write-back has been started
    bool inPlace_ = false;  // the old file gets the new content itself
    bool newOnly_ = false;  // the target is a name no file may have
    std::chrono::milliseconds lockWait_{10000};
    FileIdentity expected_;  // the file Open is to replace
    FileIdentity identity_;  // the file found, or written
    std::string extension_;  // of a backup copy's name
};

}  // namespace quorvel
