#pragma once
// The few system calls the file layer moves data with, behind one seam so
// tests can make them fail. Each returns what the system call returns (a
// byte count or 0, or -1 with errno set). A channel or safe file is given
// the calls it uses and does not own them: they must outlive it.
#include <cstddef>
#include <unistd.h>

namespace quorvel {

class SystemCalls {
public:
    virtual ~SystemCalls() = default;
    virtual long Read(int fd, char* buf, size_t n) { return ::read(fd, buf, n); }
    virtual long Write(int fd, const char* buf, size_t n) { return ::write(fd, buf, n); }
    virtual int Sync(int fd) { return ::fsync(fd); }

    // The calls as the system makes them.
    static SystemCalls& Plain() {
        static SystemCalls calls;
        return calls;
    }
};

}  // namespace quorvel
