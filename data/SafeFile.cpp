// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <sys/xattr.h>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AccessLists.h"
#include "Errors.h"
#include "NamesBeside.h"
#include "Paths.h"

namespace quorvel {

namespace {

// The names of a file's extended attributes, each ended by a NUL, from
// one of the seam's listing calls; none where the file system has none.
// False when they cannot be listed: the new file would lack them.
template <class List, class File>
bool AttributeNames(List list, File file, std::string& names) {
    names.clear();
    const ssize_t size = list(file, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;  // none the file system has, or unreadable
    if (size == 0) return true;
    names.resize(static_cast<size_t>(size));
    const ssize_t got = list(file, names.data(), names.size());
    if (got < 0) return false;
    names.resize(static_cast<size_t>(got));
    return true;
}

bool HasName(const std::string& names, const std::string& name) {
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1)
        if (name == names.c_str() + at) return true;
    return false;
}

// How often a new hidden name is tried when the one drawn is taken.
constexpr int kNameTries = 100;

// The file a save must replace: symbolic links are followed, as the system
// follows them for the user. In a sticky folder that everyone may write to
// (/tmp), that is only a link of the user's own or of the folder's owner:
// any other one may have been planted there to point elsewhere. Returns 0
// or the error code.
IOCode ResolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return kNoError;
        struct stat dir{};
        if (st.st_uid != ::geteuid() && ::stat(FolderOf(path).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
            (dir.st_mode & S_IWOTH) && st.st_uid != dir.st_uid)
            return kAccessDenied;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) return kNoError;
        link.resize(static_cast<size_t>(n));
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    // As many links as the system follows, and one more: the system would
    // refuse the chain, and so does the save, touching none of it.
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return IOCodeFromErrno(ELOOP, path);
    return kNoError;
}

// A write lock on the whole of a file, held by this open file description
// (not the process) until its last descriptor closes; fails at once where
// another holds one.
int TryWriteLock(int fd) {
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity file;
    file.Known = true;
    file.Exists = true;
    file.Device = static_cast<uint64_t>(st.st_dev);
    file.Inode = static_cast<uint64_t>(st.st_ino);
    file.Size = static_cast<uint64_t>(st.st_size);
    file.ModifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    file.ModifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    file.ChangedSeconds = static_cast<int64_t>(st.st_ctim.tv_sec);
    file.ChangedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return file;
}

SafeFile::SafeFile(SystemCalls& calls) : calls_(calls) {}

SafeFile::~SafeFile() { Discard(); }

IOCode SafeFile::Open(const std::string& path) {
    Discard();
    target_ = path;
    newOnly_ = false;
    if (const IOCode code = ResolveLinks(target_)) return code;
    struct stat st{};
    bool exists = false;
    identity_ = FileIdentity();
    if (const IOCode code = LockOld(st, exists)) return code;
    // The check and the write are one step: no other save can replace the
    // file while this one holds the lock.
    if (exists) {
        identity_ = IdentityOf(st);
    } else {
        identity_.Known = true;
    }
    if (expected_.Known && identity_.Exists && identity_ != expected_) {
        Discard();
        return kFileChanged;
    }
    if (locked_) RemoveLeftovers();
    int fd = -1;
    if (const IOCode code = NewFile(fd, temp_, [this](int) { return HiddenName(target_); })) {
        Discard();
        return code;
    }
    fd_ = fd;
    written_ = synced_ = 0;
    inPlace_ = false;
    if (exists) {
        // The new file takes the place of the old one and everything that
        // says who may read it. Where that cannot be given to it, or other
        // names share the old file, the old file itself gets the content.
        inPlace_ = st.st_nlink > 1 || !TakeOver(st);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return kNoError;
}

IOCode SafeFile::OpenNew(const std::string& path, const std::string& accessLike) {
    Discard();
    target_ = path;
    newOnly_ = true;
    inPlace_ = false;
    struct stat st{};
    if (::lstat(target_.c_str(), &st) == 0) return IOCodeFromErrno(EEXIST, target_);
    int fd = -1;
    if (const IOCode code = NewFile(fd, temp_, [this](int) { return HiddenName(target_); })) return code;
    fd_ = fd;
    written_ = synced_ = 0;
    struct stat like{};
    if (::stat(accessLike.c_str(), &like) == 0 && S_ISREG(like.st_mode)) {
        GiveAccessOf(fd, like, accessLike);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return kNoError;
}

IOCode SafeFile::LockOld(struct stat& st, bool& exists) {
    // The lock is on the old file itself. A save that replaces it by
    // renaming leaves the lock on a file that no longer has the name: a save
    // that waited for that lock finds another file at the name once it has
    // it, and starts again with that one.
    const auto deadline = std::chrono::steady_clock::now() + lockWait_;
    for (;;) {
        exists = ::stat(target_.c_str(), &st) == 0;
        if (!exists) return errno == ENOENT ? kNoError : IOCodeFromErrno(errno, target_);
        // Only a regular file is replaced: a folder, a device, a pipe or a
        // socket is refused, and so is a read-only file, even for a user
        // (root) whom the system would let replace it.
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0)
            return kAccessDenied;
        const int fd = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) continue;  // gone meanwhile
        if (fd < 0) return IOCodeFromErrno(errno, target_);
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return kAccessDenied;
        }
        bool locks = true;
        while (TryWriteLock(fd) != 0) {
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) {
                locks = false;  // a file system without locks: save without
                break;
            }
            if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
                const IOCode code = IOCodeFromErrno(errno, target_);
                ::close(fd);
                return code;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                return kSaveLocked;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        struct stat now{};
        if (!locks || (::stat(target_.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)) {
            old_ = fd;
            locked_ = locks;
            return kNoError;
        }
        ::close(fd);
    }
}

namespace {

// A live save holds a lock on its new file from its making to its rename
// (NewFile): a save of the same name that found no file to lock, and so
// did not wait its turn, may be between the link and the rename of its
// file while another save sweeps. A killed save's lock went with it.
bool InUse(int dir, const std::string& name) {
    const int fd = ::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;  // not ours to judge
    const bool held = TryWriteLock(fd) != 0 && (errno == EAGAIN || errno == EACCES);
    ::close(fd);
    return held;
}

// Marks a new file as a save's own until its descriptors are closed; where
// the file system has no locks the mark is simply missing.
void MarkInUse(int fd) { (void)TryWriteLock(fd); }

}  // namespace

void SafeFile::RemoveLeftovers() {
    DIR* folder = ::opendir(FolderOf(target_).c_str());
    if (!folder) return;
    const int dir = ::dirfd(folder);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (!IsHiddenName(name, target_)) continue;
        // The user's own, and no other file's name as well.
        struct stat st{};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_nlink != 1)
            continue;
        if (InUse(dir, name)) continue;
        leftovers.push_back(name);
    }
    for (const std::string& name : leftovers) ::unlinkat(dir, name.c_str(), 0);
    ::closedir(folder);
}

IOCode SafeFile::NewFile(int& fd, std::string& name, const Namer& namer) {
    // The new file has no name until it is complete on disk, so a save
    // that is killed leaves nothing behind. Where the file system cannot
    // make such a file, a file of a name of its own stands in.
    name.clear();
    fd = -1;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return IOCodeFromErrno(errno, target_);
    }
    for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
        const std::string candidate = namer(tries);
        fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) name = candidate;
        else if (errno != EEXIST) return IOCodeFromErrno(errno, target_);
    }
    if (fd < 0) return IOCodeFromErrno(EEXIST, target_);
    MarkInUse(fd);
    return kNoError;
}
bool SafeFile::TakeOver(const struct stat& old) {
    // Owner and group first: changing them clears the set-user and
    // set-group bits, which the mode then puts back.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) return false;
    if (::fchmod(fd_, old.st_mode & 07777) != 0) return false;
    // The extended attributes, the access list (system.posix_acl_access)
    // among them. One the user may not read is not the user's to copy.
    std::string names;
    const auto listOld = [this](const char* path, char* list, size_t size) {
        return calls_.ListAttributes(path, list, size);
    };
    if (!AttributeNames(listOld, target_.c_str(), names)) return false;
    for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t length = ::getxattr(target_.c_str(), name, nullptr, 0);
        if (length < 0) continue;
        std::string value(static_cast<size_t>(length), '\0');
        const ssize_t read = ::getxattr(target_.c_str(), name, value.data(), value.size());
        if (read < 0) continue;
        if (::fsetxattr(fd_, name, value.data(), static_cast<size_t>(read), 0) != 0) return false;
    }
    // What the new file got from its folder and the old one lacks (a
    // default access list turned into the file's own) goes again: it would
    // let others in whom the old file kept out.
    std::string own;
    const auto listNew = [this](int fd, char* list, size_t size) { return calls_.ListAttributesOf(fd, list, size); };
    if (!AttributeNames(listNew, fd_, own)) return false;
    for (size_t at = 0; at < own.size(); at = own.find('\0', at) + 1) {
        const std::string name = own.c_str() + at;
        if (HasName(names, name)) continue;
        if (::fremovexattr(fd_, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    return true;
}

IOCode SafeFile::Write(const char* p, size_t left) {
    if (fd_ < 0) return kNotOpen;
    while (left > 0) {
        const long n = calls_.Write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return IOCodeFromErrno(errno, target_);
        }
        if (n == 0) return IOCodeFromErrno(ENOSPC);  // nothing taken and no reason given: no room
        p += n;
        left -= static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Start writing the bytes to the disk while the rest is still being
    // produced, so the flush at Commit has little left to wait for.
    constexpr uint64_t kWriteBehind = 8 << 20;
    if (written_ - synced_ >= kWriteBehind) {
        ::sync_file_range(fd_, static_cast<off_t>(synced_), static_cast<off_t>(written_ - synced_), SYNC_FILE_RANGE_WRITE);
        synced_ = written_;
    }
#endif
    return kNoError;
}

IOCode SafeFile::Commit() {
    if (fd_ < 0) return kNotOpen;
    IOCode code = kNoError;
    if (calls_.Sync(fd_) != 0) code = IOCodeFromErrno(errno, target_);
    if (code == kNoError && inPlace_) {
        code = RewriteInPlace();
        struct stat st{};
        if (code == kNoError && ::fstat(old_, &st) == 0) identity_ = IdentityOf(st);
        Discard();
        return code;
    }
    if (code == kNoError && newOnly_) {
        // Named only where no file is: a link fails where one is.
        if (temp_.empty()) {
            std::string name;
            code = LinkUnder(fd_, name, [this](int attempt) { return attempt == 0 ? target_ : std::string(); });
        } else if (::link(temp_.c_str(), target_.c_str()) != 0) {
            code = IOCodeFromErrno(errno, target_);
        }
        if (::close(fd_) != 0 && code == kNoError) code = IOCodeFromErrno(errno, target_);
        fd_ = -1;
        if (code == kNoError) SyncFolder();
        Discard();
        return code;
    }
    if (code == kNoError && temp_.empty()) code = LinkUnder(fd_, temp_, [this](int) { return HiddenName(target_); });
    // What the new file is is asked once it has the name: the rename moves
    // its change time, which the identity holds. A second descriptor keeps
    // it at hand, as the first must be closed, and its close succeed,
    // before the old file goes.
    const int kept = code == kNoError ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
    if (code == kNoError && kept < 0) code = IOCodeFromErrno(errno, target_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && code == kNoError) code = IOCodeFromErrno(errno, target_);
    if (code != kNoError) {
        if (kept >= 0) ::close(kept);
        Discard();
        return code;
    }
    // Don't leave a truncated or corrupt file behind: the old file is
    // replaced only now, in one step, by a new one that is complete on disk.
    if (calls_.Rename(temp_.c_str(), target_.c_str()) != 0) {
        code = IOCodeFromErrno(errno, target_);
        ::close(kept);
        Discard();
        return code;
    }
    temp_.clear();
    struct stat written{};
    identity_ = ::fstat(kept, &written) == 0 ? IdentityOf(written) : FileIdentity();
    ::close(kept);
    SyncFolder();
    Discard();  // the lock goes only now, with the new file in place
    return kNoError;
}

IOCode SafeFile::LinkUnder(int fd, std::string& name, const Namer& namer) {
    // The complete file gets its name only now, and only a name no file
    // has, so no other file is touched and two saves of one file keep apart.
    // An empty name from `namer` means there is no other to try.
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < kNameTries; ++tries) {
        const std::string candidate = namer(tries);
        if (candidate.empty()) break;
        if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name = candidate;
            return kNoError;
        }
        if (errno != EEXIST) return IOCodeFromErrno(errno, target_);
    }
    return IOCodeFromErrno(EEXIST, target_);
}

IOCode SafeFile::Copy(int from, int to, uint64_t& size) {
    size = 0;
    // `from` is read at offsets; `to` is written where it stands.
    if (::lseek(to, 0, SEEK_SET) != 0) return IOCodeFromErrno(errno, target_);
    std::vector<char> buf(1 << 20);
    while (true) {
        const long n = calls_.Read(from, buf.data(), buf.size(), size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return IOCodeFromErrno(errno, target_);
        if (n == 0) break;
        const char* p = buf.data();
        for (size_t left = static_cast<size_t>(n); left > 0;) {
            const long w = calls_.Write(to, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return IOCodeFromErrno(errno, target_);
            if (w == 0) return IOCodeFromErrno(ENOSPC);
            p += w;
            left -= static_cast<size_t>(w);
        }
        size += static_cast<uint64_t>(n);
    }
    if (::ftruncate(to, static_cast<off_t>(size)) != 0) return IOCodeFromErrno(errno, target_);
    if (calls_.Sync(to) != 0) return IOCodeFromErrno(errno, target_);
    return kNoError;
}

IOCode SafeFile::RewriteInPlace() {
    // The old file keeps its place, owner, group, access list and other
    // names; only its content changes. Before that, a complete copy of it
    // goes on disk beside it, under a name the user sees among the address
    // files and readable by whoever could read the old file, so a failure
    // (or a crash) half-way leaves the old content whole and findable; it
    // is removed once the new content is on disk.
    struct stat st{};
    if (::fstat(old_, &st) != 0) return IOCodeFromErrno(errno, target_);
    const Namer copyName = [this](int attempt) { return NameBeside(target_, "Sicherung", attempt + 1, extension_); };
    std::string backupName;
    int backup = -1;
    if (const IOCode code = NewFile(backup, backupName, copyName)) return code;
    GiveAccessOf(backup, st, target_);
    uint64_t oldSize = 0, newSize = 0;
    IOCode code = Copy(old_, backup, oldSize);
    if (code == kNoError && backupName.empty()) code = LinkUnder(backup, backupName, copyName);
    if (code == kNoError) SyncFolder();
    if (code == kNoError) {
        code = Copy(fd_, old_, newSize);
        // Half-way: the old content goes back from the copy.
        uint64_t restored = 0;
        if (code != kNoError && Copy(backup, old_, restored) != 0) backupName.clear();  // the copy stays: it is all there is
    }
    ::close(backup);
    if (!backupName.empty()) {
        ::unlink(backupName.c_str());
        SyncFolder();
    }
    return code;
}

void SafeFile::SyncFolder() {
    const int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void SafeFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (old_ >= 0) ::close(old_);  // and with it the lock
    old_ = -1;
    locked_ = false;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace quorvel
