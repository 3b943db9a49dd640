#include "FileChannel.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Errors.h"

namespace quorvel {

namespace {

// Large blocks make reading and writing fast; a multiple of 128 keeps the
// block arithmetic simple, though the end-marker rule goes by file offset.
constexpr size_t kBufferSize = 1 << 20;
constexpr char kEndMarker = 0x1A;
constexpr int kNotOpen = 103;  // an operation on a channel that is not open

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

// The file a save must replace: symbolic links are followed, so the link
// stays and the file it points to gets the new content.
std::string ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0) return path;
        link.resize(static_cast<size_t>(n));
        path = link[0] == '/' ? link : DirName(path) + "/" + link;
    }
    return path;
}

// Appends [p, p+n) to `out` without its CR bytes: a CR before LF belongs to
// the line end, and any other CR is dropped.
void AppendWithoutCR(std::string& out, const char* p, size_t n) {
    while (n > 0) {
        const void* cr = std::memchr(p, '\r', n);
        if (cr == nullptr) {
            out.append(p, n);
            return;
        }
        const size_t k = static_cast<size_t>(static_cast<const char*>(cr) - p);
        out.append(p, k);
        p += k + 1;
        n -= k + 1;
    }
}

}  // namespace

FileChannel::FileChannel() = default;

FileChannel::~FileChannel() {
    if (mode_ == Mode::Write) {
        Abandon();
    } else if (fd_ >= 0) {
        ::close(fd_);
    }
}

long FileChannel::SysRead(int fd, char* buf, unsigned long n) { return ::read(fd, buf, n); }
long FileChannel::SysWrite(int fd, const char* buf, unsigned long n) { return ::write(fd, buf, n); }
int FileChannel::SysSync(int fd) { return ::fsync(fd); }

void FileChannel::OpenRead(const std::string& path) {
    path_ = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetIOError(IOCodeFromErrno(errno, path));
        return;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetIOError(5);  // a folder's name
        return;
    }
    fd_ = fd;
    fileSize_ = static_cast<uint64_t>(st.st_size);
    mode_ = Mode::Read;
    buf_.resize(kBufferSize);
    pos_ = end_ = 0;
    blockOffset_ = 0;
    atEnd_ = false;
}

bool FileChannel::Fill() {
    if (atEnd_ || mode_ != Mode::Read) return false;
    blockOffset_ += end_;
    pos_ = end_ = 0;
    long n;
    do {
        n = SysRead(fd_, buf_.data(), buf_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetIOError(IOCodeFromErrno(errno, path_));
        atEnd_ = true;
        return false;
    }
    if (n == 0) {
        atEnd_ = true;
        return false;
    }
    end_ = static_cast<size_t>(n);
    return true;
}

bool FileChannel::Eof() {
    if (mode_ != Mode::Read) {
        SetIOError(kNotOpen);
        return true;
    }
    if (pos_ == end_ && !Fill()) return true;
    return buf_[pos_] == kEndMarker;
}

std::string FileChannel::ReadLine() {
    std::string line;
    ReadLineInto(line);
    return line;
}

void FileChannel::ReadLineInto(std::string& line) {
    line.clear();
    if (mode_ != Mode::Read) {
        SetIOError(kNotOpen);
        return;
    }
    while (true) {
        if (pos_ == end_ && !Fill()) return;  // the end of the data ends the line
        const char* base = buf_.data();
        size_t stop = end_;
        bool lineEnd = false;
        if (const void* lf = std::memchr(base + pos_, '\n', end_ - pos_)) {
            stop = static_cast<size_t>(static_cast<const char*>(lf) - base);
            lineEnd = true;
        }
        // An end marker inside a line counts only where it starts a 128-byte
        // block of the file; the line and the data end before it.
        const uint64_t from = blockOffset_ + pos_;
        for (uint64_t at = (from + 127) / 128 * 128; at < blockOffset_ + stop; at += 128) {
            if (base[at - blockOffset_] == kEndMarker) {
                const size_t marker = static_cast<size_t>(at - blockOffset_);
                AppendWithoutCR(line, base + pos_, marker - pos_);
                pos_ = marker;  // left unread: the next end-of-file test sees it
                return;
            }
        }
        AppendWithoutCR(line, base + pos_, stop - pos_);
        pos_ = stop;
        if (lineEnd) {
            ++pos_;
            return;
        }
    }
}

void FileChannel::Create(const std::string& path) {
    path_ = path;
    target_ = ResolveLinks(path);
    struct stat st{};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists) {
        // A read-only file or a folder is refused, even for a user (root)
        // whom the system would let replace it.
        if (S_ISDIR(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) {
            SetIOError(5);
            return;
        }
    }
    temp_ = DirName(target_) + "/." + BaseName(target_) + ".XXXXXX";
    const int fd = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd < 0) {
        SetIOError(IOCodeFromErrno(errno, target_));
        temp_.clear();
        return;
    }
    if (exists) {
        // The new file takes the place of the old one: keep its owner and mode.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not ours to give: keep our own */ }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    fd_ = fd;
    mode_ = Mode::Write;
    buf_.clear();
    buf_.reserve(kBufferSize);
}

void FileChannel::Write(std::string_view text) {
    if (mode_ != Mode::Write) {
        SetIOError(kNotOpen);
        return;
    }
    while (!text.empty()) {
        const size_t room = kBufferSize - buf_.size();
        const size_t n = std::min(room, text.size());
        buf_.insert(buf_.end(), text.data(), text.data() + n);
        text.remove_prefix(n);
        if (buf_.size() == kBufferSize) Flush();
    }
}

void FileChannel::WriteLineEnd() { Write(std::string_view("\r\n", 2)); }

void FileChannel::Flush() {
    const char* p = buf_.data();
    size_t left = buf_.size();
    // After a failure the new file is lost anyway; keep the first error.
    while (left > 0 && PendingIOError() == 0) {
        const long n = SysWrite(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetIOError(IOCodeFromErrno(errno, target_));
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    buf_.clear();
}

void FileChannel::Close() {
    if (mode_ == Mode::Read) {
        ::close(fd_);
        fd_ = -1;
        mode_ = Mode::Closed;
        return;
    }
    if (mode_ != Mode::Write) {
        SetIOError(kNotOpen);
        return;
    }
    Flush();
    if (PendingIOError() == 0 && SysSync(fd_) != 0) SetIOError(IOCodeFromErrno(errno, target_));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) SetIOError(IOCodeFromErrno(errno, target_));
    if (PendingIOError() != 0) {
        ::unlink(temp_.c_str());
        mode_ = Mode::Closed;
        return;
    }
    // Don't leave a truncated or corrupt file behind: the old file is
    // replaced only now, in one step, by a new one that is complete on disk.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        SetIOError(IOCodeFromErrno(errno, target_));
        ::unlink(temp_.c_str());
        mode_ = Mode::Closed;
        return;
    }
    const int dir = ::open(DirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    mode_ = Mode::Closed;
}

void FileChannel::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    mode_ = Mode::Closed;
}

}  // namespace quorvel
