#include "SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <sys/random.h>
#include <sys/xattr.h>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"

namespace quorvel {

namespace {

// The names of a file's extended attributes, each ended by a NUL, from
// listxattr or flistxattr; none where the file system has none. False
// when they cannot be listed.
template <class List, class File>
bool AttributeNames(List list, File file, std::string& names) {
    names.clear();
    const ssize_t size = list(file, nullptr, 0);
    if (size <= 0) return true;  // none, or none the file system has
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

std::string DirName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside the target for the new file, new at every call:
// the target's name, cut so the whole fits any name the folder takes, and
// eight random letters or digits.
std::string HiddenName(const std::string& target) {
    constexpr size_t kNameMax = 255;  // the longest file name of the usual file systems
    constexpr size_t kRandom = 8;
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Fresh from the system every time, so processes forked from one
    // another draw different names too.
    unsigned char bytes[kRandom] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
    }
    std::string name = "." + BaseName(target).substr(0, kNameMax - kRandom - 2) + ".";
    for (const unsigned char b : bytes) name.push_back(kLetters[b % (sizeof kLetters - 1)]);
    return DirName(target) + "/" + name;
}

// How often a new hidden name is tried when the one drawn is taken.
constexpr int kNameTries = 100;

// The file a save must replace: symbolic links are followed, as the system
// follows them for the user. In a sticky folder that everyone may write to
// (/tmp), that is only a link of the user's own or of the folder's owner:
// any other one may have been planted there to point elsewhere. Returns 0
// or the error code.
int ResolveLinks(std::string& path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
        struct stat dir{};
        if (st.st_uid != ::geteuid() && ::stat(DirName(path).c_str(), &dir) == 0 && (dir.st_mode & S_ISVTX) &&
            (dir.st_mode & S_IWOTH) && st.st_uid != dir.st_uid)
            return 5;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) return 0;
        link.resize(static_cast<size_t>(n));
        path = link[0] == '/' ? link : DirName(path) + "/" + link;
    }
    return 0;
}

}  // namespace

SafeFile::SafeFile(SystemCalls& calls) : calls_(calls) {}

SafeFile::~SafeFile() { Discard(); }

int SafeFile::Open(const std::string& path) {
    Discard();
    target_ = path;
    if (const int code = ResolveLinks(target_)) return code;
    struct stat st{};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists) {
        // Only a regular file is replaced: a folder, a device, a pipe or a
        // socket is refused, and so is a read-only file, even for a user
        // (root) whom the system would let replace it.
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) return 5;
    }
    const int fd = NewFile(temp_);
    if (fd < 0) return -fd;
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
    return 0;
}

int SafeFile::NewFile(std::string& name) {
    // The new file has no name until it is complete on disk, so a save
    // that is killed leaves nothing behind. Where the file system cannot
    // make such a file, a hidden file of a name of its own stands in.
    name.clear();
    int fd = -1;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(DirName(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -IOCodeFromErrno(errno, target_);
    }
    for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
        const std::string hidden = HiddenName(target_);
        fd = ::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) name = hidden;
        else if (errno != EEXIST) return -IOCodeFromErrno(errno, target_);
    }
    if (fd < 0) return -IOCodeFromErrno(EEXIST, target_);
    return fd;
}

bool SafeFile::TakeOver(const struct stat& old) {
    // Owner and group first: changing them clears the set-user and
    // set-group bits, which the mode then puts back.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) return false;
    if (::fchmod(fd_, old.st_mode & 07777) != 0) return false;
    // The extended attributes, the access list (system.posix_acl_access)
    // among them. One the user may not read is not the user's to copy.
    std::string names;
    if (!AttributeNames(::listxattr, target_.c_str(), names)) return false;  // changed meanwhile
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
    if (!AttributeNames(::flistxattr, fd_, own)) return false;
    for (size_t at = 0; at < own.size(); at = own.find('\0', at) + 1) {
        const std::string name = own.c_str() + at;
        if (HasName(names, name)) continue;
        if (::fremovexattr(fd_, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    return true;
}

int SafeFile::Write(const char* p, size_t left) {
    if (fd_ < 0) return EBADF;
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
    return 0;
}

int SafeFile::Commit() {
    if (fd_ < 0) return EBADF;
    int code = 0;
    if (calls_.Sync(fd_) != 0) code = IOCodeFromErrno(errno, target_);
    if (code == 0 && inPlace_) {
        code = RewriteInPlace();
        Discard();
        return code;
    }
    if (code == 0 && temp_.empty()) code = LinkUnder(fd_, temp_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && code == 0) code = IOCodeFromErrno(errno, target_);
    if (code != 0) {
        Discard();
        return code;
    }
    // Don't leave a truncated or corrupt file behind: the old file is
    // replaced only now, in one step, by a new one that is complete on disk.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        code = IOCodeFromErrno(errno, target_);
        Discard();
        return code;
    }
    temp_.clear();
    SyncFolder();
    return 0;
}

int SafeFile::LinkUnder(int fd, std::string& name) {
    // The complete file gets a hidden name beside the target just before it
    // replaces it: a rename needs a name. The name is one no file has, so
    // no other file is touched and two saves of one file keep apart.
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < kNameTries; ++tries) {
        const std::string hidden = HiddenName(target_);
        if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            name = hidden;
            return 0;
        }
        if (errno != EEXIST) return IOCodeFromErrno(errno, target_);
    }
    return IOCodeFromErrno(EEXIST, target_);
}

int SafeFile::Copy(int from, int to, uint64_t& size) {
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
    return 0;
}

int SafeFile::RewriteInPlace() {
    // The old file keeps its place, owner, group, access list and other
    // names; only its content changes. Before that, a complete copy of it
    // goes beside it under a hidden name, so a failure (or a crash) half-way
    // leaves the old content whole; it is removed once the new content is
    // on disk.
    const int old = ::open(target_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (old < 0) return IOCodeFromErrno(errno, target_);
    std::string backupName;
    const int backup = NewFile(backupName);
    if (backup < 0) {
        ::close(old);
        return -backup;
    }
    uint64_t oldSize = 0, newSize = 0;
    int code = Copy(old, backup, oldSize);
    if (code == 0 && backupName.empty()) code = LinkUnder(backup, backupName);
    if (code == 0) SyncFolder();
    if (code == 0) {
        code = Copy(fd_, old, newSize);
        // Half-way: the old content goes back from the copy.
        uint64_t restored = 0;
        if (code != 0 && Copy(backup, old, restored) != 0) backupName.clear();  // the copy stays: it is all there is
    }
    ::close(old);
    ::close(backup);
    if (!backupName.empty()) {
        ::unlink(backupName.c_str());
        SyncFolder();
    }
    return code;
}

void SafeFile::SyncFolder() {
    const int dir = ::open(DirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void SafeFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace quorvel
