// A saved file keeps who may read and write it: owner, group, mode, access
// list and other attributes go over to the new file, or the caller learns
// that they cannot; the backup copy for a rewrite in place holds the old
// bytes whole and gives them back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <vector>

#include "FileAttributes.h"
#include "TestFiles.h"

namespace quorvel {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr uid_t kOwner = 4243;      // another member of the shared group
constexpr gid_t kShared = 4250;     // the group the file is shared through
constexpr gid_t kForeign = 4251;    // a group the saving user is not in
constexpr uid_t kNobody = 65534;

// An access list as the kernel stores it: a version, then entries of tag,
// permissions and id, ordered by tag.
std::string Acl(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries) {
    std::string bytes;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const auto& [tag, perm, id] : entries) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return bytes;
}
constexpr uint16_t kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20;
constexpr uint32_t kNoId = 0xFFFFFFFF;
const char* const kAclName = "system.posix_acl_access";

std::string Attribute(const std::string& path, const char* name) {
    std::vector<char> v(4096);
    const ssize_t n = ::getxattr(path.c_str(), name, v.data(), v.size());
    return n < 0 ? std::string("<none>") : std::string(v.data(), static_cast<size_t>(n));
}

bool Root(const char* what) {
    if (::geteuid() == 0) return true;
    std::cout << "[ skipped ] " << what << ": needs root to give files to other users\n";
    return false;
}

// Runs `body` in a child process as the user nobody, member of the shared
// group only; its result is the child's answer.
bool AsNobody(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t groups[] = {kShared};
        if (::setgroups(1, groups) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileAttributes, TheNewFileTakesOverOwnerGroupModeAccessListAndAttributes) {
    if (!Root("attributes of another user's file")) return;
    TempDir dir;
    const std::string old = dir.File("old.csv"), fresh = dir.File("new.csv");
    WriteBytes(old, "a\r\n");
    WriteBytes(fresh, "b\r\n");
    ASSERT_EQ(::chown(old.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(::chmod(old.c_str(), 02640), 0);
    const std::string acl =
        Acl({{kUserObj, 6, kNoId}, {kUser, 6, 4244}, {kGroupObj, 0, kNoId}, {kMask, 6, kNoId}, {kOther, 0, kNoId}});
    if (::setxattr(old.c_str(), kAclName, acl.data(), acl.size(), 0) != 0) {
        std::cout << "[ skipped ] no access lists on this file system\n";
        return;
    }
    ASSERT_EQ(::setxattr(old.c_str(), "user.note", "kept", 4, 0), 0);
    ASSERT_EQ(::setxattr(fresh.c_str(), "user.stray", "x", 1, 0), 0);  // as if inherited: goes

    const int from = ::open(old.c_str(), O_RDONLY), to = ::open(fresh.c_str(), O_WRONLY);
    struct stat st{};
    ASSERT_EQ(::fstat(from, &st), 0);
    EXPECT_TRUE(TakeOverAttributes(from, st, to));
    ::close(from);
    ::close(to);

    struct stat got{};
    ASSERT_EQ(::stat(fresh.c_str(), &got), 0);
    EXPECT_EQ(got.st_uid, kOwner);
    EXPECT_EQ(got.st_gid, kShared);
    EXPECT_EQ(got.st_mode & 07777, st.st_mode & 07777);  // the set-group bit survives the owner change
    EXPECT_EQ(Attribute(fresh, kAclName), Attribute(old, kAclName));
    EXPECT_EQ(Attribute(fresh, "user.note"), "kept");
    EXPECT_EQ(Attribute(fresh, "user.stray"), "<none>");
    EXPECT_FALSE(HasOtherNames(got));
    ASSERT_EQ(::link(fresh.c_str(), dir.File("second").c_str()), 0);
    ASSERT_EQ(::stat(fresh.c_str(), &got), 0);
    EXPECT_TRUE(HasOtherNames(got));
}

TEST(FileAttributes, AnOwnerOrGroupTheUserMayNotGiveIsReported) {
    if (!Root("files of other users")) return;
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        bool kept;
    } cases[] = {
        {"own file, shared group", kNobody, kShared, true},
        {"another member's file", kOwner, kShared, false},
        {"own file, a group the user is not in", kNobody, kForeign, false},
    };
    for (const auto& c : cases) {
        const std::string old = dir.File("old.csv");
        WriteBytes(old, "a\r\n");
        ASSERT_EQ(::chown(old.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(old.c_str(), 0660), 0);
        const bool kept = AsNobody([&] {
            const std::string fresh = dir.File("new.csv");
            const int from = ::open(old.c_str(), O_RDONLY);
            const int to = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            struct stat st{}, got{};
            const bool ok = from >= 0 && to >= 0 && ::fstat(from, &st) == 0 && TakeOverAttributes(from, st, to);
            ::fstat(to, &got);
            ::unlink(fresh.c_str());
            return ok && got.st_uid == c.owner && got.st_gid == c.group && (got.st_mode & 07777) == 0660;
        });
        EXPECT_EQ(kept, c.kept) << c.what;
        ::unlink(old.c_str());
    }
}

TEST(FileAttributes, BackupCopyHoldsTheOldBytesAndGivesThemBack) {
    TempDir dir;
    const std::string file = dir.File("list.csv");
    const std::string oldBytes(300000, 'o');
    WriteBytes(file, oldBytes);
    const int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    {
        BackupCopy copy;
        ASSERT_EQ(copy.Make(fd, dir.Path()), 0);
        ASSERT_FALSE(copy.Path().empty());
        EXPECT_EQ(ReadBytes(copy.Path()), oldBytes);
        struct stat st{};
        ASSERT_EQ(::stat(copy.Path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // The file rewritten with fewer bytes, then given back whole.
        ASSERT_EQ(::pwrite(fd, "new", 3, 0), 3);
        ASSERT_EQ(::ftruncate(fd, 3), 0);
        EXPECT_EQ(copy.Restore(fd), 0);
        EXPECT_EQ(ReadBytes(file), oldBytes);
        const std::string kept = copy.Path();
        copy.Drop();
        EXPECT_NE(::access(kept.c_str(), F_OK), 0);
    }
    {
        BackupCopy copy;  // kept on purpose: the destructor leaves it
        ASSERT_EQ(copy.Make(fd, dir.Path()), 0);
        const std::string kept = copy.Path();
        copy.Keep();
        EXPECT_EQ(::access(kept.c_str(), F_OK), 0);
    }
    ::close(fd);
    // Where no copy can be made, nothing is left behind and the file stays.
    const int dirFd = ::open(dir.Path().c_str(), O_RDONLY);
    BackupCopy none;
    EXPECT_NE(none.Make(dirFd, dir.Path()), 0);  // a folder has no bytes to read
    EXPECT_TRUE(none.Path().empty());
    ::close(dirFd);
    EXPECT_EQ(ReadBytes(file), oldBytes);
}

}  // namespace
}  // namespace quorvel
