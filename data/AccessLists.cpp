// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessLists.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace quorvel {

namespace {

// Access lists as the system keeps them (system.posix_acl_access): a
// version, then entries of tag, rights and id.
constexpr char kAccessList[] = "system.posix_acl_access";
enum : uint16_t { kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10, kOther = 0x20 };
struct AclEntry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
};

// The access list of the file at `path`, or one made from `mode` where the
// file has none; the mask already applied to the rights it limits, and
// then left out.
std::vector<AclEntry> AccessOf(const std::string& path, mode_t mode) {
    std::vector<AclEntry> entries;
    std::string bytes(4 + 64 * sizeof(AclEntry), '\0');
    ssize_t n = ::getxattr(path.c_str(), kAccessList, bytes.data(), bytes.size());
    if (n < 0 && errno == ERANGE) {
        n = ::getxattr(path.c_str(), kAccessList, nullptr, 0);
        if (n > 0) bytes.resize(static_cast<size_t>(n));
        n = n > 0 ? ::getxattr(path.c_str(), kAccessList, bytes.data(), bytes.size()) : -1;
    }
    if (n > 4 && (static_cast<size_t>(n) - 4) % sizeof(AclEntry) == 0) {
        entries.resize((static_cast<size_t>(n) - 4) / sizeof(AclEntry));
        std::memcpy(entries.data(), bytes.data() + 4, entries.size() * sizeof(AclEntry));
    } else {
        entries = {{kUserObj, static_cast<uint16_t>((mode >> 6) & 7), ~0u},
                   {kGroupObj, static_cast<uint16_t>((mode >> 3) & 7), ~0u},
                   {kOther, static_cast<uint16_t>(mode & 7), ~0u}};
    }
    uint16_t mask = 7;
    for (const AclEntry& e : entries)
        if (e.tag == kMask) mask = e.perm;
    std::vector<AclEntry> effective;
    for (AclEntry e : entries) {
        if (e.tag == kMask) continue;
        if (e.tag == kUser || e.tag == kGroupObj || e.tag == kGroup) e.perm &= mask;
        effective.push_back(e);
    }
    return effective;
}

}  // namespace

void GiveAccessOf(int fd, const struct stat& old, const std::string& oldPath) {
    struct stat mine{};
    if (::fstat(fd, &mine) != 0 ||
        (mine.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)) {
        ::fremovexattr(fd, kAccessList);
        ::fchmod(fd, 0600);
        return;
    }
    std::vector<AclEntry> entries = AccessOf(oldPath, old.st_mode);
    uint16_t ownerRights = 0;
    for (const AclEntry& e : entries)
        if (e.tag == kUserObj) ownerRights = e.perm;
    if (old.st_uid != mine.st_uid) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const AclEntry& e) { return e.tag == kUser && e.id == old.st_uid; });
        if (it != entries.end()) it->perm |= ownerRights;
        else entries.push_back({kUser, ownerRights, static_cast<uint32_t>(old.st_uid)});
    }
    // The mode alone, where nobody is named.
    mode_t mode = 0;
    uint16_t mask = 0;
    bool named = false;
    for (const AclEntry& e : entries) {
        if (e.tag == kUserObj) mode |= static_cast<mode_t>(e.perm) << 6;
        if (e.tag == kGroupObj) mode |= static_cast<mode_t>(e.perm) << 3;
        if (e.tag == kOther) mode |= e.perm;
        if (e.tag == kUser || e.tag == kGroup) named = true;
        if (e.tag == kUser || e.tag == kGroupObj || e.tag == kGroup) mask |= e.perm;
    }
    // What the folder's default list gave the new file goes first.
    if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != EOPNOTSUPP) {
        ::fchmod(fd, 0600);
        return;
    }
    ::fchmod(fd, mode);
    if (!named) return;
    entries.push_back({kMask, mask, ~0u});
    std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
        return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
    });
    std::string bytes("\x02\0\0\0", 4);
    bytes.append(reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(AclEntry));
    ::fsetxattr(fd, kAccessList, bytes.data(), bytes.size(), 0);
}

}  // namespace quorvel
