// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A save replaces only the file it last read or wrote: another one at the
// name (saved by someone else, appended to, rewritten, made where there was
// none) is left whole and reported, checked under the save's lock so no
// other save slips in between. And a save that holds the lock removes the
// complete new files killed saves of the same file left under their hidden
// names, and nothing else.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AddressFile.h"
#include "AddressList.h"
#include "Errors.h"
#include "FileChannel.h"
#include "ListLoader.h"
#include "SystemCalls.h"
#include "TestEntries.h"
#include "TestFiles.h"

namespace quorvel {
namespace {

using namespace test;

// A list, and the bytes of a file, of entries with only a name.
void Fill(AddressList& list, const std::vector<std::string>& names) { Load(list, Named(names)); }
std::string Lines(const std::vector<std::string>& names) { return Joined(Named(names)); }

// Opens `path` into `list` as Open does, and gives the file it read (none,
// where there was none).
FileIdentity OpenFile(AddressList& list, const std::string& path) {
    const FileResult read = LoadAddressFile(list, path, SortState{});
    EXPECT_TRUE(read.Done == Reached::All || read.Code() == kFileNotFound) << read.Code();
    return read.File;
}

// Saves as Save does, over the file `seen`: true when written, false when
// another file was found there. `seen` becomes the file written or found.
bool SaveOver(const AddressList& list, const std::string& path, FileIdentity& seen) {
    const FileResult saved = SaveAddressFile(list, path, seen);
    saved.Raise();
    seen = saved.File;
    return !saved.Changed;
}

TEST(ChangedFile, SaveReplacesOnlyTheFileItLastReadOrWrote) {
    const struct {
        const char* what;
        bool exists;                                  // a file is there when it is opened
        std::function<void(const std::string&)> meanwhile;
        bool asks;
    } cases[] = {
        {"nothing happened", true, [](const std::string&) {}, false},
        {"another copy of the program saved it", true,
         [](const std::string& path) {
             AddressList other;
             Fill(other, {"Anna"});
             SaveAddressFile(other, path).Raise();
         },
         true},
        {"another program appended a line", true,
         [](const std::string& path) {
             const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
             const std::string line = Lines({"Anna"});
             ASSERT_EQ(::write(fd, line.data(), line.size()), ssize_t(line.size()));
             ::close(fd);
         },
         true},
        // The file system's clock ticks in steps of milliseconds: a writer
        // after the read gets a later time, as set here.
        {"another program rewrote it to the same length", true,
         [](const std::string& path) {
             struct stat st{};
             ASSERT_EQ(::stat(path.c_str(), &st), 0);
             WriteBytes(path, Lines({"Anna"}));
             const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         true},
        {"someone made a file where there was none", false,
         [](const std::string& path) { WriteBytes(path, Lines({"Anna"})); }, true},
        {"someone removed it", true, [](const std::string& path) { ::unlink(path.c_str()); }, false},
        // A rewrite of the same length with its modification time put back
        // to the nanosecond (touch -d) leaves the size and that time as
        // they were; the change time no program can set.
        {"another program rewrote it to the same length and put its time back", true,
         [](const std::string& path) {
             struct stat st{};
             ASSERT_EQ(::stat(path.c_str(), &st), 0);
             WriteBytes(path, Lines({"Anna"}));
             const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
             struct stat now{};
             ASSERT_EQ(::stat(path.c_str(), &now), 0);
             ASSERT_EQ(now.st_ino, st.st_ino);
             ASSERT_EQ(now.st_size, st.st_size);
             ASSERT_EQ(now.st_mtim.tv_sec, st.st_mtim.tv_sec);
             ASSERT_EQ(now.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
         },
         true},
        // A change of who may read it moves the change time as well: it
        // cannot be told from a rewrite whose time was put back.
        {"someone changed only who may read it", true,
         [](const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0640), 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File("adressen.csv");
        if (c.exists) WriteBytes(path, Lines({"Otto"}));
        AddressList list;
        FileIdentity seen = OpenFile(list, path);
        EXPECT_TRUE(seen.Known);
        Fill(list, {"Eva"});
        const std::string mine = Lines(c.exists ? std::vector<std::string>{"Eva", "Otto"} : std::vector<std::string>{"Eva"});
        c.meanwhile(path);
        const std::string between = ReadBytes(path);
        const FileIdentity before = seen;

        EXPECT_EQ(SaveOver(list, path, seen), !c.asks);
        if (c.asks) {
            EXPECT_EQ(ReadBytes(path), between) << "written over";
            EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"adressen.csv"});
            EXPECT_NE(seen, before);
            // Told to go on, the save replaces the file it found.
            EXPECT_TRUE(SaveOver(list, path, seen));
        }
        EXPECT_EQ(ReadBytes(path), mine);
        // The program's own save is no change for the next one.
        EXPECT_TRUE(SaveOver(list, path, seen));
    }
}

TEST(ChangedFile, ItsOwnRewriteInPlaceIsNoChangeAndAnotherOneIs) {
    // A file with a second name is rewritten in place, keeping its inode:
    // its size and time tell the writes apart.
    TempDir dir;
    const std::string path = dir.File("adressen.csv");
    WriteBytes(path, Lines({"Otto"}));
    ASSERT_EQ(::link(path.c_str(), dir.File("zweiter Name.csv").c_str()), 0);
    AddressList list;
    FileIdentity seen = OpenFile(list, path);
    Fill(list, {"Eva"});
    EXPECT_TRUE(SaveOver(list, path, seen));
    EXPECT_TRUE(SaveOver(list, path, seen));
    EXPECT_EQ(ReadBytes(dir.File("zweiter Name.csv")), Lines({"Eva", "Otto"}));

    AddressList other;
    Fill(other, {"Anna"});
    SaveAddressFile(other, dir.File("zweiter Name.csv")).Raise();  // through the other name
    EXPECT_FALSE(SaveOver(list, path, seen));
    EXPECT_EQ(ReadBytes(path), Lines({"Anna"}));
}

// Writes slowly, so a save holds its lock for a while.
struct SlowWrites : SystemCalls {
    long Write(int fd, const char* buf, size_t n) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return SystemCalls::Write(fd, buf, n);
    }
};

TEST(ChangedFile, TheCheckAndTheWriteAreOneStepUnderTheLock) {
    TempDir dir;
    const std::string path = dir.File("adressen.csv");
    WriteBytes(path, Lines({"Otto"}));
    AddressList list;
    FileIdentity seen = OpenFile(list, path);

    // Another process saves the same file with the same knowledge of it and
    // holds the lock while it writes; this save starts meanwhile.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SlowWrites slow;
        FileWriter channel(slow);
        const bool expected = channel.Create(path, seen);
        const char locked = expected && channel.PendingIOError() == kNoError ? 'y' : 'n';
        (void)!::write(ready[1], &locked, 1);
        const std::string line = Lines({"Anna"});
        channel.WriteLine(line.substr(0, line.size() - 2));  // WriteLine adds the line end
        channel.Close();
        ::_exit(channel.PendingIOError() == 0 ? 0 : 1);
    }
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'y');
    Fill(list, {"Eva"});
    const FileIdentity before = seen;
    EXPECT_FALSE(SaveOver(list, path, seen));
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(path), Lines({"Anna"}));
    EXPECT_NE(seen, before);
    ::close(ready[0]);
    ::close(ready[1]);
}

// Kills its own process where a save would put its complete new file in the
// old one's place: the new file stays under its hidden name.
struct KilledBeforeRename : SystemCalls {
    int Rename(const char*, const char*) override {
        ::kill(::getpid(), SIGKILL);
        return -1;
    }
};

// The hidden name a save of `path` killed before its rename leaves.
std::string Leftover(const std::string& dir, const std::string& path) {
    const std::vector<std::string> before = FolderNames(dir);
    const pid_t child = ::fork();
    if (child == 0) {
        AddressList list;
        Fill(list, {"Neu"});
        KilledBeforeRename calls;
        FileWriter channel(calls);
        try {
            SaveAddressFile(list, path, channel).Raise();
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    std::vector<std::string> left;
    for (const std::string& n : FolderNames(dir))
        if (std::find(before.begin(), before.end(), n) == before.end()) left.push_back(n);
    EXPECT_EQ(left.size(), 1u);
    return left.empty() ? std::string() : left.front();
}

TEST(Leftovers, ASaveRemovesKilledSavesNewFilesOfItsFileAndNothingElse) {
    TempDir dir;
    const std::string path = dir.File("adressen.csv");
    WriteBytes(path, Lines({"Alt"}));
    WriteBytes(dir.File("andere.csv"), Lines({"Alt"}));
    std::set<std::string> stay = {"adressen.csv", "andere.csv"};
    // Each killed save removes the leftovers before it too; they wait aside
    // until the save that is checked.
    std::vector<std::string> aside;
    const auto putAside = [&](const std::string& name) {
        ASSERT_EQ(::rename(dir.File(name).c_str(), dir.File(name + " aside").c_str()), 0);
        aside.push_back(name);
    };

    for (int i = 0; i < 3; ++i) putAside(Leftover(dir.Path(), path));
    EXPECT_EQ(ReadBytes(dir.File(aside.front() + " aside")), Lines({"Neu"}));  // complete
    stay.insert(Leftover(dir.Path(), dir.File("andere.csv")));                 // another file's
    // Names of the scheme that are no leftover of the user's own: a link, a
    // folder, a file with a second name.
    const std::string link = Leftover(dir.Path(), path);
    ASSERT_EQ(::unlink(dir.File(link).c_str()), 0);
    ASSERT_EQ(::symlink("adressen.csv", dir.File(link).c_str()), 0);
    const std::string folder = Leftover(dir.Path(), path);
    ASSERT_EQ(::unlink(dir.File(folder).c_str()), 0);
    ASSERT_EQ(::mkdir(dir.File(folder).c_str(), 0700), 0);
    const std::string linked = Leftover(dir.Path(), path);
    ASSERT_EQ(::link(dir.File(linked).c_str(), dir.File("Kopie.csv").c_str()), 0);
    putAside(linked);  // the next killed save would not take it either, but it is checked once
    stay.insert({link, folder, linked, "Kopie.csv"});
    // Hidden files a person named after the file, of the same length.
    for (const char* mine : {".adressen.csv.original", ".adressen.csv.20261231", ".adressen.csv.backup01"}) {
        WriteBytes(dir.File(mine), "mine");
        stay.insert(mine);
    }
    // Another user's, in a folder they share.
    if (::geteuid() == 0) {
        const std::string theirs = Leftover(dir.Path(), path);
        ASSERT_EQ(::chown(dir.File(theirs).c_str(), 65534, 65534), 0);
        putAside(theirs);
        stay.insert(theirs);
    }
    for (const std::string& name : aside)
        ASSERT_EQ(::rename(dir.File(name + " aside").c_str(), dir.File(name).c_str()), 0);
    ASSERT_GE(aside.size(), 4u);

    AddressList list;
    Fill(list, {"Eva"});
    SaveAddressFile(list, path).Raise();
    EXPECT_EQ(ReadBytes(path), Lines({"Eva"}));
    const std::vector<std::string> names = FolderNames(dir.Path());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), stay);
    EXPECT_EQ(ReadBytes(dir.File(".adressen.csv.original")), "mine");
}


// A save that found no file at its name took no lock and did not wait its
// turn: its new file may have its hidden name while another save of the
// same name sweeps. That save's file is still open and marked as in use.
TEST(Leftovers, ASaveKeepsTheNewFileOfASaveStillRunning) {
    TempDir dir;
    const std::string path = dir.File("adressen.csv");
    WriteBytes(path, Lines({"Alt"}));
    const std::string running = Leftover(dir.Path(), path);
    const int fd = ::open(dir.File(running).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    AddressList list;
    Fill(list, {"Eva"});
    SaveAddressFile(list, path).Raise();
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{running, "adressen.csv"}))
        << "the sweep took the file of a save still running";
    ::close(fd);  // the save is gone: its file is a leftover now
    SaveAddressFile(list, path).Raise();
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"adressen.csv"});
}

// Two names of the longest kind that differ only past the part a hidden
// name keeps of them (245 bytes).
struct LongTwins {
    TempDir dir;
    const std::string start = std::string(245, 'n');
    const std::string one = dir.File(start + "eins.csv"), two = dir.File(start + "zwei.csv");
};

TEST(Leftovers, ASaveKeepsWhatASaveOfANameAlikeLeftBehind) {
    LongTwins twins;
    WriteBytes(twins.one, Lines({"Alt"}));
    WriteBytes(twins.two, Lines({"Alt"}));
    const std::string theirs = Leftover(twins.dir.Path(), twins.two);
    ASSERT_EQ(theirs.size(), 255u);
    AddressList list;
    Fill(list, {"Eva"});
    SaveAddressFile(list, twins.one).Raise();
    const std::vector<std::string> names = FolderNames(twins.dir.Path());
    EXPECT_TRUE(std::find(names.begin(), names.end(), theirs) != names.end())
        << "the save of the other name removed its file";
    // Its own save takes it, as a leftover of its own.
    SaveAddressFile(list, twins.two).Raise();
    EXPECT_EQ(FolderNames(twins.dir.Path()).size(), 2u);
}

TEST(Leftovers, SavesOfTwoNamesAlikeAtTheSameTimeAllSucceed) {
    // Each save's sweep looks at the other's new file in the moment between
    // its naming and its rename; it must never take it.
    LongTwins twins;
    AddressList lists[2];
    Fill(lists[0], {"Eins"});
    Fill(lists[1], {"Zwei"});
    constexpr int kRounds = 3000;
    int failures[2] = {0, 0};
    std::string last[2];
    const auto saves = [&](int k) {
        const std::string& path = k == 0 ? twins.one : twins.two;
        for (int i = 0; i < kRounds; ++i) {
            const FileResult saved = SaveAddressFile(lists[k], path);
            if (saved.Done != Reached::All) {
                ++failures[k];
                last[k] = EInOutError::MessageFor(saved.Code());
            }
        }
    };
    std::thread other(saves, 1);
    saves(0);
    other.join();
    EXPECT_EQ(failures[0], 0) << last[0];
    EXPECT_EQ(failures[1], 0) << last[1];
    EXPECT_EQ(ReadBytes(twins.one), Lines({"Eins"}));
    EXPECT_EQ(ReadBytes(twins.two), Lines({"Zwei"}));
    EXPECT_EQ(FolderNames(twins.dir.Path()).size(), 2u);
}

}  // namespace
}  // namespace quorvel
