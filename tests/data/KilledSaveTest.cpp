// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment leaves the complete old file or the complete
// new one, never a mix. The only other file it can leave is the complete
// new file under a hidden name of its own (".adressen.csv." and eight
// letters or digits), killed between naming it and renaming it, until the
// next save that finishes removes it. A rewrite
// in place killed half-way leaves the complete old file as the visible copy
// beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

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

using test::FolderNames;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// About 3 MB of addresses; `tag` makes every line of one list differ from
// the other's.
void FillList(AddressList& list, const std::string& tag) {
    std::vector<AddressEntry> entries;
    for (int i = 0; i < 40000; ++i) {
        const std::string n = std::to_string(i);
        entries.push_back(test::Entry({"Name" + n, tag + n, "Stra\xDF" "e " + n, "12345 Ort", "030 " + n, "0170 " + n,
                                       "01.02.80", "name" + n + "@example.org"}));
    }
    test::Load(list, entries);
}

TEST(KilledSave, LeavesTheOldOrTheNewFileWholeAndAtMostWholeNewFilesBeside) {
    TempDir dir;
    const std::string target = dir.File("adressen.csv");
    AddressList lists[2];
    FillList(lists[0], "A");
    FillList(lists[1], "B");
    std::string bytes[2];
    for (int k = 0; k < 2; ++k) {
        SaveAddressFile(lists[k], target).Raise();
        bytes[k] = ReadBytes(target);
    }
    ASSERT_NE(bytes[0], bytes[1]);

    // How long a save in a child process takes here, so the kills fall
    // inside it and some after it.
    const auto saveInChild = [&](int k) {
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                SaveAddressFile(lists[k], target).Raise();
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        return child;
    };
    const auto start = std::chrono::steady_clock::now();
    const pid_t timed = saveInChild(0);
    ASSERT_GE(timed, 0);
    int timedStatus = 0;
    ::waitpid(timed, &timedStatus, 0);
    ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0);
    const auto saveTime = std::chrono::steady_clock::now() - start;
    int64_t span = std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 5 / 4 + 1;

    std::mt19937 random(20261215);
    const std::string hidden = ".adressen.csv.";
    std::set<std::string> strays;
    int old = 0, killedOld = 0, killedNew = 0, finished = 0, leftBehind = 0;
    // Rounds go on until this many kills have hit a save in progress: on a
    // loaded machine this process may wake from its wait only after the
    // save has finished, however early it aims.
    constexpr int kKills = 51, kMaxRounds = 1000;
    int round = 0;
    for (; killedOld + killedNew < kKills && round < kMaxRounds; ++round) {
        const int next = 1 - old;
        const pid_t child = saveInChild(next);
        ASSERT_GE(child, 0);
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int64_t>(0, span)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the save itself failed in round " << round;
            ++finished;
            span = span * 9 / 10 + 1;  // the machine got faster: aim earlier
        }

        const std::string now = ReadBytes(target);
        ASSERT_TRUE(now == bytes[old] || now == bytes[next])
            << "round " << round << ": the file holds " << now.size() << " bytes of neither content";
        if (WIFSIGNALED(status)) ++(now == bytes[next] ? killedNew : killedOld);
        for (const std::string& name : FolderNames(dir.Path())) {
            if (name == "adressen.csv" || strays.count(name)) continue;
            ASSERT_EQ(name.substr(0, hidden.size()), hidden) << "round " << round;
            ASSERT_EQ(name.size(), hidden.size() + 8) << "round " << round;
            EXPECT_EQ(ReadBytes(dir.File(name)), bytes[next]) << "round " << round;
            strays.insert(name);
            ++leftBehind;
        }
        if (now == bytes[next]) old = next;
    }
    // A save that finishes removes what the killed ones left.
    SaveAddressFile(lists[1 - old], target).Raise();
    EXPECT_EQ(ReadBytes(target), bytes[1 - old]);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"adressen.csv"})
        << "the last save left a file or kept a killed one's";
    // Enough kills must have hit a save in progress, or the test proves little.
    EXPECT_GE(killedOld + killedNew, kKills) << "in " << round << " rounds";
    std::cout << "[ killed ] in " << round << " rounds " << killedOld << " before the new file took over, " << killedNew
              << " after, " << finished << " saves finished first; " << leftBehind
              << " left the new file under a hidden name\n";
}

// Kills its own process just before the call numbered `at` (from 0) of the
// ones a save moves data with; with `at` -1 only counts them.
struct KillAt : SystemCalls {
    explicit KillAt(int at) : at(at) {}
    int at;
    int calls = 0;
    void Step() {
        if (calls++ == at) ::kill(::getpid(), SIGKILL);
    }
    long Read(int fd, char* buf, size_t n, uint64_t offset) override {
        Step();
        return SystemCalls::Read(fd, buf, n, offset);
    }
    long Write(int fd, const char* buf, size_t n) override {
        Step();
        return SystemCalls::Write(fd, buf, n);
    }
    int Sync(int fd) override {
        Step();
        return SystemCalls::Sync(fd);
    }
};

TEST(KilledSave, InPlaceAtEveryStepLeavesTheOldOrTheNewAtTheNameOrTheOldInTheVisibleCopy) {
    // A file with a second name is rewritten in place. Killed before each
    // step of that save in turn, and after the last: the name holds the old
    // or the new content whole, or the copy beside it, which the address
    // file filter lists, holds the old content whole. A file of the user's
    // that has the copy's first name stays as it is.
    AddressList lists[2];
    FillList(lists[0], "A");
    FillList(lists[1], "Bbbbbbbb");
    TempDir dir;
    const std::string target = dir.File("adressen.csv"), second = dir.File("zweiter.csv");
    const std::string mine = dir.File("adressen (Sicherung).csv"), copy = "adressen (Sicherung 2).csv";
    std::string bytes[2];
    for (int k = 0; k < 2; ++k) {
        SaveAddressFile(lists[k], target).Raise();
        bytes[k] = ReadBytes(target);
    }
    WriteBytes(mine, "mine");
    ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
    const std::vector<std::string> names{"adressen (Sicherung).csv", "adressen.csv", "zweiter.csv"};
    ASSERT_EQ(FolderNames(dir.Path()), names);
    KillAt counting(-1);
    {
        FileWriter channel(counting);
        SaveAddressFile(lists[0], target, channel).Raise();
    }
    ASSERT_GT(counting.calls, 20);

    int killedOld = 0, killedNew = 0, onlyTheCopy = 0, rounds = 0;
    for (int next = 0; next < 2; ++next) {
        for (int at = 0; at <= counting.calls; ++at, ++rounds) {
            SCOPED_TRACE("kill before call " + std::to_string(at) + " of a save of list " + std::to_string(next));
            WriteBytes(target, bytes[1 - next]);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                KillAt calls(at);
                FileWriter channel(calls);
                try {
                    SaveAddressFile(lists[next], target, channel).Raise();
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
            const std::string now = ReadBytes(target);
            EXPECT_EQ(ReadBytes(second), now);
            EXPECT_EQ(ReadBytes(mine), "mine");
            std::vector<std::string> left = FolderNames(dir.Path());
            const bool copied = std::find(left.begin(), left.end(), copy) != left.end();
            if (copied) {
                EXPECT_EQ(ReadBytes(dir.File(copy)), bytes[1 - next]) << "the copy is not the old content";
                ::unlink(dir.File(copy).c_str());
                left.erase(std::find(left.begin(), left.end(), copy));
            }
            EXPECT_EQ(left, names) << "something else was left";
            if (now == bytes[next]) {
                killedNew += WIFSIGNALED(status);
            } else if (now == bytes[1 - next]) {
                killedOld += WIFSIGNALED(status);
            } else {
                EXPECT_TRUE(copied) << "the name holds " << now.size() << " bytes of neither, and no copy is left";
                onlyTheCopy += copied;
            }
        }
    }
    std::cout << "[ killed ] " << rounds << " in-place saves: " << killedOld << " left the old content, "
              << killedNew << " the new one, " << onlyTheCopy << " a cut file and the whole old one as the copy\n";
    EXPECT_GT(onlyTheCopy, 0) << "no kill fell into the rewrite";
}

}  // namespace
}  // namespace quorvel
