// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few system calls the file layer moves data with, behind one seam so
// tests can make them fail. Each returns what the system call returns (a
// byte count or 0, or -1 with errno set). A channel or safe file is given
// the calls it uses and does not own them: they must outlive it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/xattr.h>
#include <unistd.h>

namespace quorvel {

class SystemCalls {
public:
    virtual ~SystemCalls() = default;
    // Reads at a file offset, so two parts of a file can be read at once.
    virtual long Read(int fd, char* buf, size_t n, uint64_t offset) {
        return ::pread(fd, buf, n, static_cast<off_t>(offset));
    }
    virtual long Write(int fd, const char* buf, size_t n) { return ::write(fd, buf, n); }
    virtual int Sync(int fd) { return ::fsync(fd); }
    // Where a file system reports a write it could not complete only now
    // (a full disk over the network, a quota).
    virtual int Close(int fd) { return ::close(fd); }
    // Puts a save's complete new file in the old one's place.
    virtual int Rename(const char* from, const char* to) { return ::rename(from, to); }
    // Lists the names of a file's extended attributes, by its name or by an
    // open descriptor, for a new file that is to take them over.
    virtual long ListAttributes(const char* path, char* list, size_t size) { return ::listxattr(path, list, size); }
    virtual long ListAttributesOf(int fd, char* list, size_t size) { return ::flistxattr(fd, list, size); }

    // The calls as the system makes them.
    static SystemCalls& Plain() {
        static SystemCalls calls;
        return calls;
    }
};

}  // namespace quorvel
