/*
 * Carries a file's access rights over to another file, and guards a rewrite in place with a
 * temporary copy. The work on file contents and attributes goes through open descriptors.
 * BackupCopy writes its copy with Make and puts it back with Restore, both through CopyBytesOver;
 * a non-empty path_ means that a copy exists which Drop, also run by the destructor, will delete.
 */
#include "FileAttributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quorvel {

namespace {

// The names of the extended attributes of an open file, or false when they
// cannot be listed. A file system without them has none.
bool AttributeNames(int fd, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        // A file system without extended attributes counts as success with an empty list, so it
        // does not block the takeover.
        if (size < 0) return errno == ENOTSUP;
        list.resize(static_cast<size_t>(size));
        // With size 0 a second call would only ask for the length again, so it is skipped.
        const ssize_t got = size ? ::flistxattr(fd, list.data(), list.size()) : 0;
        if (got < 0 && errno == ERANGE) continue;  // grown meanwhile
        if (got < 0) return false;
        list.resize(static_cast<size_t>(got));
        break;
    }
    // The list is a run of names each ended by a zero byte, so a step is the name's length plus
    // one.
    for (size_t at = 0; at < list.size();) {
        const std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty()) names.push_back(name);
    }
    return true;
}

// Reads one attribute by the same ask, read and retry loop as AttributeNames; an empty value is a
// success.
bool Value(int fd, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = size ? ::fgetxattr(fd, name.c_str(), value.data(), value.size()) : 0;
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        value.resize(static_cast<size_t>(got));
        return true;
    }
}

// Flushing a file does not by itself make its folder entry durable, so the folder is flushed too
// after a name is added or removed.
int SyncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace

bool TakeOverAttributes(int from, const struct stat& fromStatus, int to) {
    // Owner and group first: changing them clears the set-user and
    // set-group bits, which the mode then puts back.
    struct stat toStatus{};
    if (::fstat(to, &toStatus) != 0) return false;
    // Skipping the call when nothing differs avoids a needless refusal for a user who may not
    // change ownership.
    if ((toStatus.st_uid != fromStatus.st_uid || toStatus.st_gid != fromStatus.st_gid) &&
        ::fchown(to, fromStatus.st_uid, fromStatus.st_gid) != 0)
        return false;
    if (::fchmod(to, fromStatus.st_mode & 07777) != 0) return false;

    // The access control list is one of the extended attributes; setting it
    // after the mode keeps its mask, which the mode's group bits mirror.
    std::vector<std::string> names, ownNames;
    if (!AttributeNames(from, names) || !AttributeNames(to, ownNames)) return false;
    std::vector<char> value;
    for (const std::string& name : names) {
        if (!Value(from, name, value)) return false;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    for (const std::string& name : ownNames) {
        bool inherited = true;
        for (const std::string& kept : names) inherited = inherited && kept != name;
        // An attribute that has vanished in the meantime (ENODATA) is already in the wanted state.
        if (inherited && ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    return true;
}

bool HasOtherNames(const struct stat& status) { return status.st_nlink > 1; }

// Explicit offsets leave both descriptors' file positions alone. A failure midway leaves the
// target partly overwritten, which is why a backup has to exist before a rewrite in place.
int CopyBytesOver(int from, int to, bool sync) {
    std::vector<char> buffer(1 << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            // A write may take fewer bytes than offered: if 600 of 1000 go out, the next round
            // writes the other 400 at at + 600.
            const ssize_t w = ::pwrite(to, buffer.data() + done, static_cast<size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return errno;
            if (w == 0) return ENOSPC;  // a write that takes nothing would never end
            done += w;
        }
        at += n;
    }
    // Cuts off the old tail when the target was longer than the source.
    if (::ftruncate(to, at) != 0) return errno;
    if (sync && ::fsync(to) != 0) return errno;
    return 0;
}

BackupCopy::~BackupCopy() { Drop(); }

int BackupCopy::Make(int file, const std::string& dir) {
    Drop();
    std::string name = dir + "/.quorvel-copy-XXXXXX";
    // mkostemp replaces the X's inside name itself, so name afterwards holds the real path, and it
    // creates the file for its owner alone.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int err = CopyBytesOver(file, fd, true);
    if (::close(fd) != 0 && err == 0) err = errno;
    // The bytes are flushed before the folder entry, and path_ is set only after both succeed, so
    // a recorded copy is a complete one.
    if (err == 0) err = SyncFolder(dir);
    if (err != 0) {
        ::unlink(name.c_str());
        return err;
    }
    path_ = name;
    dir_ = dir;
    return 0;
}

// The copy stays on disk whatever the result; the caller then chooses between Drop and Keep.
int BackupCopy::Restore(int file) const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    const int err = CopyBytesOver(fd, file, true);
    ::close(fd);
    return err;
}

void BackupCopy::Drop() {
    // Also the case after Keep, which empties path_ so that the destructor spares the file.
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    SyncFolder(dir_);
    path_.clear();
}

}  // namespace quorvel
