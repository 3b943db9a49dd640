#include "FileChannel.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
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

FileChannel::~FileChannel() { Discard(); }

void FileChannel::Discard() {
    if (mode_ == Mode::Write) {
        Abandon();
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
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
    buf_.clear();  // allocated at the first fetch: a bulk read never needs it
    pos_ = end_ = 0;
    blockOffset_ = 0;
    atEnd_ = false;
}

bool FileChannel::Fill() {
    if (atEnd_ || mode_ != Mode::Read) return false;
    blockOffset_ += end_;
    pos_ = end_ = 0;
    if (buf_.size() < kBufferSize) buf_.resize(kBufferSize);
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

namespace {

// Drops the CRs of text[0, n) in place and returns the new length.
size_t DropCRs(char* text, size_t n) {
    char* cr = static_cast<char*>(std::memchr(text, '\r', n));
    if (cr == nullptr) return n;
    char* out = cr;
    for (const char* p = cr + 1; p < text + n; ++p)
        if (*p != '\r') *out++ = *p;
    return static_cast<size_t>(out - text);
}

}  // namespace

void FileChannel::ReadLines(LineSink& sink) {
    if (mode_ != Mode::Read) {
        SetIOError(kNotOpen);
        return;
    }
    // Room for the rest of the file as far as its size is known, a byte to
    // spare after the last line, and some more, so the read that finds the
    // end of the file usually has room and nothing must move.
    uint64_t base = blockOffset_ + pos_;  // file offset of text[0]
    const auto restOfFile = [&](uint64_t from) { return fileSize_ > from ? static_cast<size_t>(fileSize_ - from) : 0; };
    size_t cap = 0;
    char* text = sink.Room(restOfFile(base) + (end_ - pos_) + 4096, cap);
    size_t len = end_ - pos_;  // bytes fetched already by Eof or ReadLine come first
    if (len > 0) std::memcpy(text, buf_.data() + pos_, len);
    pos_ = end_ = 0;
    size_t line = 0;  // start of the line being read
    size_t scan = 0;  // where the search for its LF goes on
    bool fileEnd = atEnd_;

    // Hands over text[line, stop); true when an end marker at a block start
    // inside the line ended it and the data.
    const auto emit = [&](size_t stop) {
        bool marker = false;
        for (uint64_t at = (base + line + 127) / 128 * 128; at < base + stop; at += 128) {
            if (text[at - base] == kEndMarker) {
                stop = static_cast<size_t>(at - base);
                marker = true;
                break;
            }
        }
        size_t n = stop - line;
        if (n > 0 && text[line + n - 1] == '\r') --n;  // the CR of a CR LF, or a lone CR at the end
        const size_t kept = DropCRs(text + line, n);
        if (kept != n) text[line + kept] = '\n';  // inside the old line: the bytes after it are stale
        sink.Line(text + line, kept);
        return marker;
    };
    // Hands over every whole line in text[line, len); true when the data
    // ended (an end marker).
    const auto takeLines = [&] {
        while (line < len) {
            if (text[line] == kEndMarker) return true;  // the end-of-file test sees it
            const void* lf = std::memchr(text + scan, '\n', len - scan);
            if (lf == nullptr) {
                scan = len;
                return false;
            }
            const size_t stop = static_cast<size_t>(static_cast<const char*>(lf) - text);
            if (emit(stop)) return true;
            line = scan = stop + 1;
        }
        return false;
    };

    if (!fileEnd && restOfFile(base + len) >= 4 * kBufferSize && std::thread::hardware_concurrency() > 1) {
        // A second thread reads the file into the room while this one takes
        // the lines that have arrived: copying the bytes in and making rows
        // of them overlap. Only the reads move to the other thread; the
        // lines and the rules stay here, in file order.
        struct Feed {
            std::mutex m;
            std::condition_variable cv;
            size_t filled = 0;
            bool done = false, end = false, stop = false;
            int err = 0;
        } feed;
        feed.filled = len;
        std::thread reader;
        try {
            reader = std::thread([&, at = len] () mutable {
                while (true) {
                    const size_t want = std::min(kBufferSize, cap - at - 1);
                    long n = 0;
                    if (want > 0) {
                        do {
                            n = SysRead(fd_, text + at, want);
                        } while (n < 0 && errno == EINTR);
                    }
                    const int err = n < 0 ? errno : 0;
                    std::lock_guard<std::mutex> lock(feed.m);
                    if (n > 0) at += static_cast<size_t>(n);
                    feed.filled = at;
                    feed.err = err;
                    feed.end = n == 0 && want > 0;
                    feed.done = n <= 0 || cap - at <= 1 || feed.stop;
                    feed.cv.notify_one();
                    if (feed.done) return;
                }
            });
        } catch (const std::system_error&) {
            // no second thread to be had: this one reads too, below
        }
        struct Join {
            std::thread& t;
            decltype(feed)& f;
            ~Join() {
                if (!t.joinable()) return;
                {
                    std::lock_guard<std::mutex> lock(f.m);
                    f.stop = true;
                }
                t.join();
            }
        } join{reader, feed};
        bool done = !reader.joinable();
        while (!done) {
            {
                std::unique_lock<std::mutex> lock(feed.m);
                feed.cv.wait(lock, [&] { return feed.filled > len || feed.done; });
                len = feed.filled;
                done = feed.done;
            }
            if (takeLines()) {
                atEnd_ = true;
                return;
            }
        }
        if (reader.joinable()) {
            if (feed.err != 0) {
                SetIOError(IOCodeFromErrno(feed.err, path_));  // the unfinished line is dropped
                atEnd_ = true;
                return;
            }
            fileEnd = feed.end;
        }
    }

    while (true) {
        if (takeLines()) {
            atEnd_ = true;
            return;
        }
        if (fileEnd) {
            // The end of the data ends the last line.
            if (line < len) {
                text[len] = '\n';
                emit(len);
            }
            atEnd_ = true;
            return;
        }
        if (cap - len <= 1) {
            // The room is full: the unfinished line moves to a new one.
            const size_t keep = len - line;
            size_t newCap = 0;
            char* more = sink.Room(std::max(keep * 2, kBufferSize) + restOfFile(base + len), newCap);
            std::memcpy(more, text + line, keep);
            text = more;
            cap = newCap;
            base += line;
            scan -= line;
            len = keep;
            line = 0;
        }
        long n;
        do {
            n = SysRead(fd_, text + len, std::min(kBufferSize, cap - len - 1));
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            SetIOError(IOCodeFromErrno(errno, path_));  // the unfinished line is dropped
            atEnd_ = true;
            return;
        }
        if (n == 0) fileEnd = true;
        len += static_cast<size_t>(n);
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
    // The new file has no name until it is complete on disk, so a save
    // that is killed leaves nothing behind. Where the file system cannot
    // make such a file, a hidden file of a name of its own stands in.
    temp_.clear();
    int fd = -1;
    if (::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(DirName(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            SetIOError(IOCodeFromErrno(errno, target_));
            return;
        }
    }
    if (fd < 0) {
        temp_ = DirName(target_) + "/." + BaseName(target_) + ".XXXXXX";
        fd = ::mkostemp(temp_.data(), O_CLOEXEC);
        if (fd < 0) {
            SetIOError(IOCodeFromErrno(errno, target_));
            temp_.clear();
            return;
        }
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
    buf_.resize(kBufferSize);
    end_ = 0;
    written_ = synced_ = 0;
    writeAlone_ = false;
}

void FileChannel::Put(const char* p, size_t n) {
    while (n > 0) {
        const size_t m = std::min(kBufferSize - end_, n);
        std::memcpy(buf_.data() + end_, p, m);
        end_ += m;
        p += m;
        n -= m;
        if (end_ == kBufferSize) Flush();
    }
}

void FileChannel::Write(std::string_view text) {
    if (mode_ != Mode::Write) {
        SetIOError(kNotOpen);
        return;
    }
    Put(text.data(), text.size());
}

void FileChannel::WriteLineEnd() { Write(std::string_view("\r\n", 2)); }

void FileChannel::WriteLine(std::string_view line) {
    if (mode_ != Mode::Write) {
        SetIOError(kNotOpen);
        return;
    }
    if (line.size() + 2 <= kBufferSize - end_) {
        char* p = buf_.data() + end_;
        std::memcpy(p, line.data(), line.size());
        p[line.size()] = '\r';
        p[line.size() + 1] = '\n';
        end_ += line.size() + 2;
        if (end_ == kBufferSize) Flush();
        return;
    }
    Put(line.data(), line.size());
    Put("\r\n", 2);
}

// The thread that writes a full buffer to the file while the next one is
// being filled. Its failure is taken over at the next hand-over or at Close;
// a failed save is discarded as a whole, so which line it is raised after
// changes nothing that remains.
struct FileChannel::Writer {
    std::mutex m;
    std::condition_variable cv;
    std::vector<char> buf;
    size_t len = 0;
    bool busy = false, quit = false;
    int err = 0;
    std::thread thread;
};

int FileChannel::WriteAll(const char* p, size_t left) {
    while (left > 0) {
        const long n = SysWrite(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;  // nothing taken and no reason given: no room
        p += n;
        left -= static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Start writing the bytes to the disk while the rest is still being
    // produced, so the flush at Close has little left to wait for.
    constexpr uint64_t kWriteBehind = 8 << 20;
    if (written_ - synced_ >= kWriteBehind) {
        ::sync_file_range(fd_, static_cast<off_t>(synced_), static_cast<off_t>(written_ - synced_), SYNC_FILE_RANGE_WRITE);
        synced_ = written_;
    }
#endif
    return 0;
}

void FileChannel::WriterLoop(Writer& w) {
    std::unique_lock<std::mutex> lock(w.m);
    while (true) {
        w.cv.wait(lock, [&] { return w.busy || w.quit; });
        if (!w.busy) return;
        lock.unlock();
        const int err = WriteAll(w.buf.data(), w.len);
        lock.lock();
        if (w.err == 0) w.err = err;
        w.busy = false;
        w.cv.notify_all();
    }
}

void FileChannel::Flush() {
    // After a failure the new file is lost anyway; keep the first error.
    if (PendingIOError() != 0) {
        end_ = 0;
        return;
    }
    if (!writer_ && !writeAlone_) {
        auto writer = std::make_unique<Writer>();
        writer->buf.resize(kBufferSize);
        try {
            writer->thread = std::thread([this, &w = *writer] { WriterLoop(w); });
            writer_ = std::move(writer);
        } catch (const std::system_error&) {
            writeAlone_ = true;  // no second thread to be had: write here
        }
    }
    if (!writer_) {
        if (const int err = WriteAll(buf_.data(), end_)) SetIOError(IOCodeFromErrno(err, target_));
        end_ = 0;
        return;
    }
    Writer& w = *writer_;
    {
        std::unique_lock<std::mutex> lock(w.m);
        w.cv.wait(lock, [&] { return !w.busy; });
        if (w.err != 0) {
            SetIOError(IOCodeFromErrno(w.err, target_));
            end_ = 0;
            return;
        }
        std::swap(buf_, w.buf);
        w.len = end_;
        w.busy = true;
    }
    w.cv.notify_all();
    end_ = 0;
}

void FileChannel::StopWriter() {
    if (!writer_) return;
    Writer& w = *writer_;
    {
        std::unique_lock<std::mutex> lock(w.m);
        w.cv.wait(lock, [&] { return !w.busy; });
        w.quit = true;
    }
    w.cv.notify_all();
    w.thread.join();
    if (w.err != 0) SetIOError(IOCodeFromErrno(w.err, target_));
    writer_.reset();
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
    if (writer_) {
        if (end_ > 0) Flush();
        StopWriter();
    } else if (end_ > 0 && PendingIOError() == 0) {
        if (const int err = WriteAll(buf_.data(), end_)) SetIOError(IOCodeFromErrno(err, target_));
    }
    end_ = 0;
    if (PendingIOError() == 0 && SysSync(fd_) != 0) SetIOError(IOCodeFromErrno(errno, target_));
    if (PendingIOError() == 0 && temp_.empty()) NameNewFile();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) SetIOError(IOCodeFromErrno(errno, target_));
    if (PendingIOError() != 0) {
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        mode_ = Mode::Closed;
        return;
    }
    // Don't leave a truncated or corrupt file behind: the old file is
    // replaced only now, in one step, by a new one that is complete on disk.
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        SetIOError(IOCodeFromErrno(errno, target_));
        ::unlink(temp_.c_str());
        temp_.clear();
        mode_ = Mode::Closed;
        return;
    }
    temp_.clear();
    const int dir = ::open(DirName(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    mode_ = Mode::Closed;
}

void FileChannel::NameNewFile() {
    // The complete file gets a hidden name beside the target just before it
    // replaces it: a rename needs a name. The name is always the same, so
    // what a save killed in between leaves there is replaced by the next one.
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd_);
    const std::string name = DirName(target_) + "/." + BaseName(target_) + ".new";
    ::unlink(name.c_str());
    if (::linkat(AT_FDCWD, fdPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        SetIOError(IOCodeFromErrno(errno, target_));
        return;
    }
    temp_ = name;
}

void FileChannel::Abandon() {
    StopWriter();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    mode_ = Mode::Closed;
}

}  // namespace quorvel
