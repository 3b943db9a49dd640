// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the fuzz targets.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::fuzz {

// Stops the process with a message libFuzzer records as a crash.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(cond)                                   \
    do {                                                   \
        if (!(cond)) ::quorvel::fuzz::Fail(#cond);         \
    } while (0)

// One scratch folder for the whole process, in memory where the system has
// a tmpfs (a save flushes to disk, which a disk makes slow), removed at exit.
class ScratchDir {
public:
    static const ScratchDir& Get() {
        static ScratchDir dir;
        return dir;
    }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    ScratchDir() {
        struct stat st{};
        std::string root = "/tmp";
        if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0) root = "/dev/shm";
        else if (const char* t = std::getenv("TMPDIR"); t != nullptr && *t != '\0') root = t;
        std::string tmpl = root + "/quorvel-fuzz-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) Fail("no scratch folder");
        path_ = tmpl;
    }
    ~ScratchDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string path_;
};

}  // namespace quorvel::fuzz
