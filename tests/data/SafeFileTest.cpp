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
#include <cstring>
#include <functional>
#include <map>
#include <cstdio>
#include <string>
#include <vector>

#include "AddressFile.h"
#include "AddressList.h"
#include "Errors.h"
#include "FileChannel.h"
#include "ListLoader.h"
#include "TestFiles.h"

namespace quorvel {
namespace {

using test::FolderNames;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

void FillList(AddressList& list, const std::string& tag, int rows) {
    ListLoader load(list);
    load.BeginAppend();
    for (int i = 0; i < rows; ++i) {
        const std::string n = tag + std::to_string(i);
        const std::string_view fields[FieldCount] = {n, "Vorname", "", "", "", "", "", ""};
        load.AppendFields(fields);
    }
    load.EndAppend(SortState{});
}

std::string Joined(const AddressList& list) {
    std::string bytes;
    for (size_t i = 0; i < list.Count(); ++i) bytes += std::string(list.Name(i)) + ",Vorname,,,,,,\r\n";
    return bytes;
}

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
        WriteBytes(target, "Alt,,,,,,,\r\n");
        const std::string hidden = "." + name + ".new";
        if (c.planted == 1) WriteBytes(dir.File(hidden), "mine");
        if (c.planted == 2) {
            ASSERT_EQ(::mkdir(dir.File(hidden).c_str(), 0755), 0);
            WriteBytes(dir.File(hidden + "/inside"), "mine");
        }
        EXPECT_NO_THROW(SaveAddressFile(list, target));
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
                    SaveAddressFile(lists[k], target);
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


int SaveCode(const AddressList& list, const std::string& path) {
    try {
        SaveAddressFile(list, path);
        return 0;
    } catch (const EInOutError& e) {
        return e.Code();
    }
}

int OpenCode(const std::string& path) {
    try {
        AddressList list;
        LoadAddressFile(list, path, SortState{});
        return 0;
    } catch (const EInOutError& e) {
        return e.Code();
    }
}

TEST(Targets, OnlyRegularFilesAreOpenedOrReplaced) {
    TempDir dir;
    const std::string fifo = dir.File("pipe"), device = dir.File("null"), socketPath = dir.File("socket");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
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
        ASSERT_EQ(::stat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << "replaced";
    }
    ::close(s);
}

TEST(Targets, LinksInStickyFoldersAreFollowedOnlyWhereTheSystemWould) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of other users are made by root only";
    TempDir dir;
    const std::string secret = dir.File("secret.csv");
    WriteBytes(secret, "Geheim,,,,,,,\r\n");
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
        WriteBytes(secret, "Geheim,,,,,,,\r\n");
        EXPECT_EQ(SaveCode(list, link), c.followed ? 0 : 5);
        EXPECT_EQ(ReadBytes(secret), c.followed ? Joined(list) : "Geheim,,,,,,,\r\n");
        struct stat st{};
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself was replaced";
    }
}


constexpr uid_t kNobody = 65534;  // the unprivileged user the saves run as, and its group

// Runs `work` in a child process as the unprivileged user; its result is the
// child's exit code.
int AsNobody(const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> values;
    std::string names(4096, '\0');
    const ssize_t n = ::listxattr(path.c_str(), names.data(), names.size());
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
    const struct {
        uint16_t tag, perm;
        uint32_t id;
    } entries[] = {{0x01, 6, ~0u}, {0x02, 6, 4243}, {0x04, 0, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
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
        WriteBytes(target, "Alt,,,,,,,\r\n");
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
    const std::string old = "Alt,,,,,,,\r\n";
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
            FileWriter channel(calls);
            try {
                SaveAddressFile(list, target, channel);
                return 0;
            } catch (const EInOutError& e) {
                return e.Code();
            }
        });
        EXPECT_EQ(code, 112);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"adressen.csv"});
    }
}

}  // namespace
}  // namespace quorvel
