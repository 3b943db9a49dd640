// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What a save may replace and how: through a new file under a hidden name
// of its own (new for every save, fitting beside any name the folder takes,
// touching no file the save did not make); only regular files, and links
// only where the system itself would follow them; and with the old file's
// owner, group, mode and extended attributes kept, in place where the new
// file cannot take them. Cases that need files of other users run as root
// and save as the user nobody.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/xattr.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <thread>
#include <functional>
#include <map>
#include <random>
#include <cstdio>
#include <string>
#include <vector>

#include "AddressFile.h"
#include "AddressList.h"
#include "Errors.h"
#include "FileChannel.h"
#include "ListLoader.h"
#include "NamesBeside.h"
#include "SafeFile.h"
#include "TestEntries.h"
#include "TestFiles.h"

namespace quorvel {
namespace {

using test::FolderNames;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

void FillList(AddressList& list, const std::string& tag, int rows) {
    std::vector<AddressEntry> entries;
    for (int i = 0; i < rows; ++i) entries.push_back(test::Entry({tag + std::to_string(i), "Vorname"}));
    test::Load(list, entries);
}

std::string Joined(const AddressList& list) { return test::Joined(test::Rows(list)); }

// A file's content of one entry with only a name: what a file held before a
// save, what a save writes, what another file holds.
const std::string kOld = test::Joined(test::Named({"Alt"}));
const std::string kNew = test::Joined(test::Named({"Neu"}));
const std::string kSecret = test::Joined(test::Named({"Geheim"}));

TEST(HiddenName, OtherFilesStayAndEveryValidNameSaves) {
    const struct {
        const char* what;
        size_t nameLength;    // of the target
        int planted;          // 0 nothing, 1 a file of the user's, 2 a folder that cannot go
    } cases[] = {
        {"a file of the user's named as the old hidden name", 12, 1},
        {"a folder of that name, not empty", 12, 2},
        {"a name of 251 bytes", 251, 0},
        {"a name of 255 bytes", 255, 0},
    };
    AddressList list;
    FillList(list, "N", 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = "adressen.csv" + std::string(c.nameLength - 12, 'x');
        const std::string target = dir.File(name);
        WriteBytes(target, kOld);
        const std::string hidden = "." + name + ".new";
        if (c.planted == 1) WriteBytes(dir.File(hidden), "mine");
        if (c.planted == 2) {
            ASSERT_EQ(::mkdir(dir.File(hidden).c_str(), 0755), 0);
            WriteBytes(dir.File(hidden + "/inside"), "mine");
        }
        EXPECT_NO_THROW(SaveAddressFile(list, target).Raise());
        EXPECT_EQ(ReadBytes(target), Joined(list));
        std::vector<std::string> expected{name};
        if (c.planted != 0) expected.push_back(hidden);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderNames(dir.Path()), expected);
        if (c.planted == 1) EXPECT_EQ(ReadBytes(dir.File(hidden)), "mine");
        if (c.planted == 2) EXPECT_EQ(ReadBytes(dir.File(hidden + "/inside")), "mine");
    }
}

TEST(HiddenName, SavesOfOneFileAtTheSameTimeAllSucceed) {
    TempDir dir;
    const std::string target = dir.File("adressen.csv");
    AddressList lists[2];
    FillList(lists[0], "A", 50);
    FillList(lists[1], "B", 60);
    constexpr int kSaves = 300;
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            int failed = 0;
            for (int i = 0; i < kSaves; ++i) {
                try {
                    SaveAddressFile(lists[k], target).Raise();
                } catch (const EInOutError&) {
                    ++failed;
                }
            }
            ::_exit(std::min(failed, 100));
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed (of " << kSaves << ")";
    }
    const std::string now = ReadBytes(target);
    EXPECT_TRUE(now == Joined(lists[0]) || now == Joined(lists[1]));
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"adressen.csv"});
}


// The code of the I/O error a save ends in, or 0.
int SaveCode(const AddressList& list, const std::string& path, SystemCalls& calls = SystemCalls::Plain()) {
    try {
        FileWriter channel(calls);
        SaveAddressFile(list, path, channel).Raise();
        return 0;
    } catch (const EInOutError& e) {
        return e.Code();
    }
}

int OpenCode(const std::string& path) {
    try {
        AddressList list;
        LoadAddressFile(list, path, SortState{}).Raise();
        return 0;
    } catch (const EInOutError& e) {
        return e.Code();
    }
}

TEST(Targets, OnlyRegularFilesAreOpenedOrReplaced) {
    TempDir dir;
    const std::string fifo = dir.File("pipe"), device = dir.File("null"), socketPath = dir.File("socket");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // Binding the socket is what makes the file at socketPath. The descriptor stays open until the
    // end of the test, but the name in the folder does not depend on it.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const bool root = ::geteuid() == 0;
    if (root) ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
    ASSERT_EQ(::symlink("pipe", dir.File("link-to-pipe").c_str()), 0);
    AddressList list;
    FillList(list, "N", 3);
    const struct {
        const char* what;
        std::string path;
        mode_t type;
    } cases[] = {
        {"a pipe without a writer", fifo, S_IFIFO},
        {"a socket", socketPath, S_IFSOCK},
        {"a link to a pipe", dir.File("link-to-pipe"), S_IFIFO},
        {"a device", device, S_IFCHR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.type == S_IFCHR && !root) continue;  // only root makes devices
        EXPECT_EQ(OpenCode(c.path), 5);
        EXPECT_EQ(SaveCode(list, c.path), 5);
        struct stat st{};
        // stat follows links, so for the link case this looks at the pipe behind it. Had the save
        // put a regular file in place of the link or of the pipe, the type would now be S_IFREG.
        ASSERT_EQ(::stat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << "replaced";
    }
    ::close(s);
}

TEST(Targets, LinksInStickyFoldersAreFollowedOnlyWhereTheSystemWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of other users are made by root only";
    TempDir dir;
    const std::string secret = dir.File("secret.csv");
    WriteBytes(secret, kSecret);
    ::chmod(dir.Path().c_str(), 0755);
    AddressList list;
    FillList(list, "N", 2);
    const uid_t me = ::geteuid(), other = 4242, folderOwner = 4243;
    const struct {
        const char* what;
        mode_t folderMode;
        uid_t folderUid;
        uid_t linkUid;
        bool followed;
    } cases[] = {
        {"another user's link in a sticky folder everyone writes to", 01777, me, other, false},
        {"the user's own link there", 01777, me, me, true},
        {"the folder owner's link there", 01777, folderOwner, folderOwner, true},
        {"another user's link in a folder without the sticky bit", 0777, me, other, true},
        {"another user's link in a sticky folder only its owner writes to", 01755, me, other, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir.File("shared" + std::to_string(round++));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderUid, c.folderUid), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string link = folder + "/r.csv";
        ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkUid, c.linkUid), 0);
        WriteBytes(secret, kSecret);
        EXPECT_EQ(SaveCode(list, link), c.followed ? 0 : 5);
        EXPECT_EQ(ReadBytes(secret), c.followed ? Joined(list) : kSecret);
        struct stat st{};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself was replaced";
    }
}


constexpr uid_t kNobody = 65534;  // the unprivileged user the saves run as, and its group

// Runs `work` in a child process as the unprivileged user; its result is the
// child's exit code.
int AsNobody(const std::function<int()>& work) {
    // The work runs in a copy of the process: variables it changes and GoogleTest failures it
    // records do not reach the parent. Whatever a test wants to know must be in the returned
    // number, of which 8 bits survive.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Clearing the supplementary groups keeps root's memberships from granting access
        // that the user nobody would not have. Status 99 means that the switch failed and the work
        // did not run.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // 98 stands for a child that was ended by a signal, which a test can also expect on purpose.
    // Work that returns 98 or 99 itself could not be told apart from these two outcomes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> values;
    std::string names(4096, '\0');
    const ssize_t n = ::listxattr(path.c_str(), names.data(), names.size());
    // listxattr returns the names one after another, each ended by a zero byte, so the next name
    // starts one past the length of the current one. The check of n also covers the -1 of a failed
    // call.
    for (ssize_t at = 0; n > 0 && at < n; at += static_cast<ssize_t>(std::strlen(names.c_str() + at)) + 1) {
        const char* name = names.c_str() + at;
        std::string value(4096, '\0');
        const ssize_t m = ::getxattr(path.c_str(), name, value.data(), value.size());
        value.resize(m > 0 ? static_cast<size_t>(m) : 0);
        values[name] = value;
    }
    return values;
}

// An access list giving user 4243 read and write and the group nothing, in
// the form the system keeps it in (version 2, then tag, rights, id).
std::string AccessList() {
    // Each entry takes 2 + 2 + 4 = 8 bytes with no padding, so the structs can be appended as they
    // lie in memory. With the 4 bytes in front, the five entries make 44 bytes.
    const struct {
        uint16_t tag, perm;
        uint32_t id;
    } entries[] = {{0x01, 6, ~0u}, {0x02, 6, 4243}, {0x04, 0, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    // The length is given explicitly because the literal contains zero bytes; without it the
    // string would stop after the first byte.
    std::string bytes("\x02\0\0\0", 4);
    for (const auto& e : entries) bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    return bytes;
}

TEST(Keeping, OwnerGroupModeAccessListsAndOtherNamesOfTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users are made by root only";
    const struct {
        const char* what;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        bool secondName;
        const char* attribute;  // set on the old file, with `value`
        std::string value;
        bool inPlace;           // the old file keeps its place
        bool folderDefault = false;  // the folder hands new files an access list the old file lacks
    } cases[] = {
        {"a file of another member of the group, 0660", 4242, kNobody, 0660, false, nullptr, "", true},
        {"the user's file in a group the user is not in", kNobody, 4243, 0664, false, nullptr, "", true},
        {"two names for one file", kNobody, kNobody, 0644, true, nullptr, "", true},
        {"an access list", kNobody, kNobody, 0660, false, "system.posix_acl_access", AccessList(), false},
        {"another extended attribute", kNobody, kNobody, 0640, false, "user.herkunft", "Import 2026", false},
        {"the user's own plain file", kNobody, kNobody, 0604, false, nullptr, "", false},
        {"no access list, in a folder with a default one", kNobody, kNobody, 0640, false, nullptr, "", false, true},
    };
    AddressList list;
    FillList(list, "N", 5000);  // over one write block
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(::chown(dir.Path().c_str(), kNobody, kNobody), 0);
        const std::string target = dir.File("adressen.csv");
        WriteBytes(target, kOld);
        ASSERT_EQ(::chown(target.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        if (c.secondName) ASSERT_EQ(::link(target.c_str(), dir.File("zweiter.csv").c_str()), 0);
        if (c.attribute) ASSERT_EQ(::setxattr(target.c_str(), c.attribute, c.value.data(), c.value.size(), 0), 0);
        const std::string folderAcl = AccessList();
        if (c.folderDefault)
            ASSERT_EQ(::setxattr(dir.Path().c_str(), "system.posix_acl_default", folderAcl.data(), folderAcl.size(), 0), 0);
        struct stat before{};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        const auto attributes = Attributes(target);
        const auto names = FolderNames(dir.Path());

        EXPECT_EQ(AsNobody([&] { return SaveCode(list, target); }), 0);
        EXPECT_EQ(ReadBytes(target), Joined(list));
        struct stat after{};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(Attributes(target), attributes);
        if (c.attribute) EXPECT_EQ(Attributes(target).count(c.attribute), 1u);
        EXPECT_EQ(FolderNames(dir.Path()), names) << "a copy was left, or a name lost";
        if (c.secondName) EXPECT_EQ(ReadBytes(dir.File("zweiter.csv")), Joined(list));
    }
}

TEST(Keeping, AFailedRewriteInPlaceLeavesTheOldContent) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users are made by root only";
    AddressList list;
    FillList(list, "N", 5000);
    const std::string old = kOld;
    // Writes go through until `okBytes`, then one fails for want of room
    // (later ones find room again): while the new content is written, while
    // the copy is made, and while the old file is being rewritten.
    const size_t newBytes = Joined(list).size();
    for (const size_t okBytes : {newBytes / 2, newBytes + old.size() / 2, newBytes + old.size() + 1000}) {
        SCOPED_TRACE(okBytes);
        TempDir dir;
        ASSERT_EQ(::chown(dir.Path().c_str(), kNobody, kNobody), 0);
        const std::string target = dir.File("adressen.csv");
        WriteBytes(target, old);
        ASSERT_EQ(::chown(target.c_str(), 4242, kNobody), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
        const int code = AsNobody([&] {
            struct FullDisk : SystemCalls {
                size_t ok;
                bool failed = false;
                long Write(int fd, const char* buf, size_t n) override {
                    if (failed) return SystemCalls::Write(fd, buf, n);
                    if (n > ok) n = ok;
                    if (n == 0) {
                        failed = true;
                        errno = ENOSPC;
                        return -1;
                    }
                    ok -= n;
                    return SystemCalls::Write(fd, buf, n);
                }
            } calls;
            calls.ok = okBytes;
            return SaveCode(list, target, calls);
        });
        EXPECT_EQ(code, 112);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"adressen.csv"});
    }
}

// The entries of an access list, from the bytes the system keeps.
std::vector<std::array<uint32_t, 3>> Entries(const std::string& bytes) {
    std::vector<std::array<uint32_t, 3>> entries;
    // Skips the 4 bytes in front and then takes 8 bytes per entry. The 44 bytes of AccessList give
    // entries at 4, 12, 20, 28 and 36. An empty string gives no entries, and an incomplete one at
    // the end is dropped.
    for (size_t at = 4; at + 8 <= bytes.size(); at += 8) {
        uint16_t tag, perm;
        uint32_t id;
        std::memcpy(&tag, bytes.data() + at, 2);
        std::memcpy(&perm, bytes.data() + at + 2, 2);
        std::memcpy(&id, bytes.data() + at + 4, 4);
        entries.push_back({tag, perm, id});
    }
    return entries;
}

TEST(Keeping, TheCopyBesideARewriteIsReadableByWhoeverCouldReadTheOldFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of other users are made by root only";
    constexpr uint32_t kNone = ~0u;
    using List = std::vector<std::array<uint32_t, 3>>;
    const struct {
        const char* what;
        uid_t uid;
        gid_t gid;
        mode_t mode;
        std::string acl;      // of the old file
        gid_t copyGid;
        mode_t copyMode;
        List copyAcl;         // of the copy; empty: none
    } cases[] = {
        {"a file of another member of the group, 0660", 4242, kNobody, 0660, "", kNobody, 0660,
         {{0x01, 6, kNone}, {0x02, 6, 4242}, {0x04, 6, kNone}, {0x10, 6, kNone}, {0x20, 0, kNone}}},
        {"another user's file readable by all, 0664", 4242, kNobody, 0664, "", kNobody, 0664,
         {{0x01, 6, kNone}, {0x02, 6, 4242}, {0x04, 6, kNone}, {0x10, 6, kNone}, {0x20, 4, kNone}}},
        {"the user's file with an access list", kNobody, kNobody, 0660, AccessList(), kNobody, 0660,
         Entries(AccessList())},
        {"the user's file in a group the user is not in", kNobody, 4243, 0664, "", kNobody, 0600, {}},
    };
    AddressList list;
    FillList(list, "N", 5000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(::chown(dir.Path().c_str(), kNobody, kNobody), 0);
        const std::string target = dir.File("adressen.csv"), copy = dir.File("adressen (Sicherung).csv");
        WriteBytes(target, kOld);
        ASSERT_EQ(::chown(target.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        ASSERT_EQ(::link(target.c_str(), dir.File("zweiter.csv").c_str()), 0);  // rewritten in place
        if (!c.acl.empty())
            ASSERT_EQ(::setxattr(target.c_str(), "system.posix_acl_access", c.acl.data(), c.acl.size(), 0), 0);
        // Killed as the rewrite starts: after the new content's flush and
        // the copy's, at the first write to the old file.
        EXPECT_EQ(AsNobody([&] {
                      struct KillAtRewrite : SystemCalls {
                          int syncs = 0;
                          long Write(int fd, const char* buf, size_t n) override {
                              if (syncs == 2) ::kill(::getpid(), SIGKILL);
                              return SystemCalls::Write(fd, buf, n);
                          }
                          int Sync(int fd) override {
                              ++syncs;
                              return SystemCalls::Sync(fd);
                          }
                      } calls;
                      return SaveCode(list, target, calls);
                  }),
                  98);
        EXPECT_EQ(ReadBytes(target), kOld);
        EXPECT_EQ(ReadBytes(copy), kOld);
        struct stat st{};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, c.copyGid);
        EXPECT_EQ(st.st_mode & 07777, c.copyMode);
        const auto attributes = Attributes(copy);
        const auto acl = attributes.find("system.posix_acl_access");
        EXPECT_EQ(acl == attributes.end() ? List{} : Entries(acl->second), c.copyAcl);
    }
}

// --- Saves of one file take turns ------------------------------------------

TEST(TakingTurns, TwoSavesAtOnceLeaveOneWholeListEveryRound) {
    // Two processes save lists of different lengths to one file at the same
    // moment, round after round; after every round the file holds one of
    // them whole. With a second name the file is rewritten in place.
    AddressList lists[2];
    FillList(lists[0], "A", 3000);
    FillList(lists[1], "Bbbbbbbbbbbbbbbbbbbb", 1000);
    const std::string whole[2] = {Joined(lists[0]), Joined(lists[1])};
    ASSERT_NE(whole[0].size(), whole[1].size());
    constexpr int kRounds = 300;
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "a file with a second name" : "a plain file");
        TempDir dir;
        const std::string target = dir.File("adressen.csv"), second = dir.File("zweiter.csv");
        WriteBytes(target, kOld);
        if (secondName) ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
        int go[2][2], done[2][2];
        pid_t children[2];
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(::pipe(go[k]), 0);
            ASSERT_EQ(::pipe(done[k]), 0);
            children[k] = ::fork();
            ASSERT_GE(children[k], 0);
            if (children[k] == 0) {
                for (int j = 0; j <= k; ++j) {  // a child's pipe ends with the parent's end
                    ::close(go[j][1]);
                    ::close(done[j][0]);
                }
                // Each save starts up to 2 ms after the signal to go, and
                // every write takes a while, so the two meet at every step
                // of each other, as they do on a slow disk.
                struct SlowDisk : SystemCalls {
                    long Write(int fd, const char* buf, size_t n) override {
                        const long written = SystemCalls::Write(fd, buf, n);
                        ::usleep(300);
                        return written;
                    }
                } slow;
                std::mt19937 random(static_cast<unsigned>(k + 1));
                char c = 0;
                while (::read(go[k][0], &c, 1) == 1) {
                    ::usleep(std::uniform_int_distribution<useconds_t>(0, 2000)(random));
                    FileWriter channel(slow);
                    char result = '1';
                    try {
                        SaveAddressFile(lists[k], target, channel).Raise();
                    } catch (const EInOutError&) {
                        result = '0';
                    }
                    if (::write(done[k][1], &result, 1) != 1) break;
                }
                ::_exit(0);
            }
            ::close(go[k][0]);
            ::close(done[k][1]);
        }
        int damaged = 0, failed = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < 2; ++k) ASSERT_EQ(::write(go[k][1], "g", 1), 1);
            for (int k = 0; k < 2; ++k) {
                char result = 0;
                ASSERT_EQ(::read(done[k][0], &result, 1), 1);
                failed += result != '1';
            }
            const std::string now = ReadBytes(target);
            damaged += now != whole[0] && now != whole[1];
            if (secondName) damaged += ReadBytes(second) != now;
        }
        for (int k = 0; k < 2; ++k) {
            ::close(go[k][1]);
            ::close(done[k][0]);
            ::waitpid(children[k], nullptr, 0);
        }
        std::cout << "[ turns ] " << kRounds << " rounds of two saves at once, " << damaged << " damaged, "
                  << failed << " saves failed\n";
        EXPECT_EQ(damaged, 0);
        EXPECT_EQ(failed, 0);
        std::vector<std::string> names{"adressen.csv"};
        if (secondName) names.push_back("zweiter.csv");
        EXPECT_EQ(FolderNames(dir.Path()), names);
    }
}

// Holds a lock on the file as another save would, for `ms` milliseconds.
class HeldLock {
public:
    HeldLock(const std::string& path, int ms) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        // The zeroed start and length make the lock cover the whole file, and an OFD lock requires
        // the process id field to be 0.
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // An OFD lock belongs to the open file, not to the process, so it also holds off a save
        // made through another descriptor in this same process. An ordinary fcntl lock would not
        // conflict here, and would be dropped as soon as the process closed any descriptor of the
        // file.
        EXPECT_EQ(::fcntl(fd_, F_OFD_SETLK, &lock), 0);
        release_ = std::thread([this, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            ::close(fd_);
        });
    }
    // The thread uses this object's descriptor, so the destructor waits until the thread has
    // closed it, which also releases the lock. A lock held for 2000 ms thus keeps its test case
    // running that long, even if the save gave up after 300.
    ~HeldLock() { release_.join(); }

private:
    int fd_;
    std::thread release_;
};

TEST(TakingTurns, ASaveWaitsForTheOtherAndGivesUpOnlyAfterItsTime) {
    const struct {
        const char* what;
        int heldMs;
        int waitMs;
        int code;
    } cases[] = {
        {"the other save ends within the wait", 300, 5000, 0},
        {"the lock stays taken longer", 2000, 300, kSaveLocked},
    };
    for (const bool secondName : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (secondName ? ", two names" : ""));
            TempDir dir;
            const std::string target = dir.File("adressen.csv");
            WriteBytes(target, kOld);
            if (secondName) ASSERT_EQ(::link(target.c_str(), dir.File("zweiter.csv").c_str()), 0);
            const auto names = FolderNames(dir.Path());
            // Timed from before the lock is taken: the other save's time
            // starts as it takes it, and a loaded machine may run it a
            // while before this thread reads the clock.
            const auto start = std::chrono::steady_clock::now();
            HeldLock held(target, c.heldMs);
            SafeFile file;
            file.SetLockWait(std::chrono::milliseconds(c.waitMs));
            int code = file.Open(target);
            if (code == 0) code = file.Write(kNew.data(), kNew.size());
            if (code == 0) code = file.Commit();
            const auto waited = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(code, c.code);
            EXPECT_GE(waited, std::chrono::milliseconds(std::min(c.heldMs, c.waitMs)));
            EXPECT_EQ(ReadBytes(target), c.code == 0 ? kNew : kOld);
            EXPECT_EQ(FolderNames(dir.Path()), names);
        }
    }
    EXPECT_EQ(EInOutError(kSaveLocked).Message(),
              "Die Datei wird gerade von einem anderen Programm gespeichert und bleibt unver\xE4ndert");
}

// --- Names ---------------------------------------------------------------

TEST(Targets, LinkChainsLongerThanTheSystemFollowsAreRefusedUntouched) {
    const struct {
        int links;
        int code;
        bool missing = false;  // the file at the chain's end does not exist yet
    } cases[] = {{40, 0}, {41, 40}, {40, 0, true}, {41, 40, true}};
    AddressList list;
    FillList(list, "N", 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.links);
        SCOPED_TRACE(c.missing ? "to a file that does not exist yet" : "to a file");
        TempDir dir;
        const std::string file = dir.File("adressen.csv");
        if (!c.missing) WriteBytes(file, kOld);
        std::string next = "adressen.csv";
        for (int i = c.links; i >= 1; --i) {
            const std::string name = "l" + std::to_string(i);
            ASSERT_EQ(::symlink(next.c_str(), dir.File(name).c_str()), 0);
            next = name;
        }
        auto names = FolderNames(dir.Path());
        EXPECT_EQ(OpenCode(dir.File("l1")), c.missing && c.code == 0 ? 2 : c.code);
        EXPECT_EQ(SaveCode(list, dir.File("l1")), c.code);
        if (c.missing && c.code == 0) {
            // the save makes the file the chain ends at, and nothing else
            names.push_back("adressen.csv");
            std::sort(names.begin(), names.end());
        }
        if (!c.missing || c.code == 0) EXPECT_EQ(ReadBytes(file), c.code == 0 ? Joined(list) : kOld);
        EXPECT_EQ(FolderNames(dir.Path()), names);
        for (int i = 1; i <= c.links; ++i) {
            struct stat st{};
            ASSERT_EQ(::lstat(dir.File("l" + std::to_string(i)).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "link " << i << " was replaced";
        }
    }
    EXPECT_EQ(EInOutError(static_cast<IOCode>(ELOOP)).Message(), "E/A-Fehler 40");
}

TEST(Targets, NamesBesideShowAmongTheAddressFiles) {
    const struct {
        std::string path;
        int number;
        std::string name;
    } cases[] = {
        {"/d/adressen.csv", 1, "/d/adressen (Sicherung).csv"},
        {"/d/adressen.csv", 2, "/d/adressen (Sicherung 2).csv"},
        {"/d/Liste.CSV", 1, "/d/Liste (Sicherung).csv"},
        {"liste", 1, "./liste (Sicherung).csv"},
        {"/d/adressen.vcf", 1, "/d/adressen (Sicherung).vcf"},
        {"/d/a.b.txt", 2, "/d/a.b (Sicherung 2).txt"},
        {"/d/.liste", 1, "/d/.liste (Sicherung).csv"},
        {"/d/" + std::string(255, 'x'), 12, "/d/" + std::string(255 - 19, 'x') + " (Sicherung 12).csv"},
    };
    for (const auto& c : cases) EXPECT_EQ(NameBeside(c.path, "Sicherung", c.number, ".csv"), c.name);
}

TEST(Targets, ANewFileNeverReplacesAnything) {
    TempDir dir;
    AddressList list;
    FillList(list, "N", 3);
    const std::string file = dir.File("da.csv"), dangling = dir.File("verweis.csv"), like = dir.File("vorbild.csv");
    WriteBytes(file, kOld);
    ASSERT_EQ(::symlink("nirgends.csv", dangling.c_str()), 0);
    WriteBytes(like, "");
    ASSERT_EQ(::chmod(like.c_str(), 0640), 0);
    const auto code = [&](const std::string& path, const std::string& accessLike) {
        try {
            SaveNewAddressFile(list, path, accessLike).Raise();
            return kNoError;
        } catch (const EInOutError& e) {
            return e.Code();
        }
    };
    EXPECT_EQ(code(file, like), IOCodeFromErrno(EEXIST));
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(code(dangling, like), IOCodeFromErrno(EEXIST));
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"da.csv", "verweis.csv", "vorbild.csv"}));
    EXPECT_EQ(code(dir.File("neu.csv"), like), 0);
    EXPECT_EQ(ReadBytes(dir.File("neu.csv")), Joined(list));
    struct stat st{};
    ASSERT_EQ(::stat(dir.File("neu.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Every write takes at most `most` bytes, as a pipe or a slow device may.
struct ShortWrites : SystemCalls {
    explicit ShortWrites(size_t most) : most(most) {}
    long Write(int fd, const char* buf, size_t n) override { return SystemCalls::Write(fd, buf, std::min(n, most)); }
    size_t most;
};

TEST(Keeping, ARewriteInPlaceWithShortWritesWritesEveryByteOnce) {
    // A file with a second name is rewritten in place, through a copy
    // beside it; writes that take only part of what they are given must
    // go on where they stopped, in the new content, the copy and the
    // rewrite alike.
    AddressList list;
    FillList(list, "N", 120000);  // over one copy block
    std::string old;
    for (int i = 0; old.size() < (size_t(3) << 19); ++i) old += test::Joined(test::Named({"Alt" + std::to_string(i)}));
    for (const size_t most : {size_t(4093), size_t(1) << 19}) {
        SCOPED_TRACE(most);
        TempDir dir;
        const std::string target = dir.File("adressen.csv"), second = dir.File("zweiter.csv");
        WriteBytes(target, old);
        ASSERT_EQ(::link(target.c_str(), second.c_str()), 0);
        ShortWrites calls(most);
        EXPECT_EQ(SaveCode(list, target, calls), 0);
        const std::string expected = Joined(list);
        // compared whole, not printed: the files are megabytes
        EXPECT_TRUE(ReadBytes(target) == expected);
        EXPECT_TRUE(ReadBytes(second) == expected);
        EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"adressen.csv", "zweiter.csv"}));
    }
}

TEST(Targets, AFinalRenameThatFailsIsAFailure) {
    // Between the start of a save and its end, something else takes the
    // file's name (here a folder): the new file cannot go there, the save
    // must say so, and its new file must not be left behind.
    TempDir dir;
    const std::string target = dir.File("adressen.csv");
    WriteBytes(target, kOld);
    SafeFile file;
    ASSERT_EQ(file.Open(target), 0);
    ASSERT_EQ(file.Write(kNew.data(), kNew.size()), 0);
    ASSERT_EQ(::unlink(target.c_str()), 0);
    ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
    WriteBytes(target + "/drin.csv", "bleibt");
    EXPECT_NE(file.Commit(), 0);
    EXPECT_EQ(ReadBytes(target + "/drin.csv"), "bleibt");
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"adressen.csv"});
}

// A new file's name is taken by another program while it is written; or
// its flush to disk fails.
struct NameTakenMeanwhile : SystemCalls {
    std::string name;
    long Write(int fd, const char* buf, size_t n) override {
        if (!name.empty()) WriteBytes(name, "fremd");
        name.clear();
        return SystemCalls::Write(fd, buf, n);
    }
};
struct FlushFails : SystemCalls {
    int Sync(int) override {
        errno = ENOSPC;
        return -1;
    }
};

int SaveNewCode(const AddressList& list, const std::string& path, SystemCalls& calls) {
    try {
        FileWriter channel(calls);
        channel.CreateNew(path, std::string());
        CheckIO(channel);
        WriteAddresses(list, channel);
        channel.Close();
        CheckIO(channel);
        return 0;
    } catch (const EInOutError& e) {
        return e.Code();
    }
}

TEST(Targets, ANewFileThatCannotBeNamedOrFlushedIsNotWritten) {
    // The rescue of unsaved changes writes such new files and tries the
    // next name when one is taken: a name taken meanwhile must say so (the
    // code of EEXIST), a failed flush its own failure, and neither may
    // count as written.
    AddressList list;
    FillList(list, "N", 3);
    TempDir dir;
    const std::string path = dir.File("neu.csv");
    NameTakenMeanwhile taken;
    taken.name = path;
    EXPECT_EQ(SaveNewCode(list, path, taken), IOCodeFromErrno(EEXIST));
    EXPECT_EQ(ReadBytes(path), "fremd");
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"neu.csv"});
    const std::string other = dir.File("anderer.csv");
    FlushFails full;
    EXPECT_EQ(SaveNewCode(list, other, full), 112);
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"neu.csv"});
}

TEST(Targets, ANewFileGetsEveryEntryOfALongAccessList) {
    // More entries than the first look at an access list reads (64): the
    // rescue file beside such a file is readable by every user it names.
    TempDir dir;
    const std::string like = dir.File("adressen.csv"), path = dir.File("neu.csv");
    WriteBytes(like, kOld);
    ASSERT_EQ(::chmod(like.c_str(), 0640), 0);
    struct Entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    std::vector<Entry> entries = {{0x01, 6, ~0u}};
    for (uint32_t id = 5000; id < 5070; ++id) entries.push_back({0x02, 4, id});
    entries.insert(entries.end(), {{0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}});
    std::string acl("\x02\0\0\0", 4);
    acl.append(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(Entry));
    if (::setxattr(like.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no access lists on this file system: " << std::strerror(errno);
    AddressList list;
    FillList(list, "N", 3);
    SaveNewAddressFile(list, path, like).Raise();
    const auto attributes = Attributes(path);
    const auto found = attributes.find("system.posix_acl_access");
    ASSERT_NE(found, attributes.end());
    EXPECT_EQ(Entries(found->second), Entries(acl));
}

// Listing the extended attributes of the old file, or of the new one,
// fails with the errno given (0: it works).
class FailingListing : public SystemCalls {
public:
    FailingListing(int oldFile, int newFile) : oldFile_(oldFile), newFile_(newFile) {}
    long ListAttributes(const char* path, char* list, size_t size) override {
        return Fails(oldFile_) ? -1 : SystemCalls::ListAttributes(path, list, size);
    }
    long ListAttributesOf(int fd, char* list, size_t size) override {
        return Fails(newFile_) ? -1 : SystemCalls::ListAttributesOf(fd, list, size);
    }

private:
    static bool Fails(int err) {
        errno = err;
        return err != 0;
    }
    int oldFile_, newFile_;
};

TEST(Keeping, AttributesThatCannotBeListedAreKeptByARewriteInPlace) {
    AddressList list;
    FillList(list, "N", 10);
    const struct {
        const char* what;
        int oldListing, newListing;  // errno of each listing, 0 when it works
        bool inPlace;                // the old file keeps its place, and so its attributes
    } cases[] = {
        {"both lists can be read", 0, 0, false},
        {"reading the old file's list fails", EIO, 0, true},
        {"the old file's list is refused", EACCES, 0, true},
        {"reading the new file's list fails", 0, EIO, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string target = dir.File("adressen.csv");
        WriteBytes(target, kOld);
        const std::string value = "Import 2026";
        if (::setxattr(target.c_str(), "user.herkunft", value.data(), value.size(), 0) != 0)
            GTEST_SKIP() << "the file system takes no attributes of users";
        struct stat before{};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        const auto names = FolderNames(dir.Path());

        FailingListing calls(c.oldListing, c.newListing);
        EXPECT_EQ(SaveCode(list, target, calls), kNoError);
        EXPECT_EQ(ReadBytes(target), Joined(list));
        struct stat after{};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
        EXPECT_EQ(Attributes(target), (std::map<std::string, std::string>{{"user.herkunft", value}}));
        EXPECT_EQ(FolderNames(dir.Path()), names) << "a copy was left, or a name lost";
    }
}

}  // namespace
}  // namespace quorvel
