// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who may read a new file: the access of an old one given to it, for a
// save's backup copy and a rescue file, which must be readable by whoever
// could read the file they stand for, and by nobody else.
#include <string>
#include <sys/stat.h>

namespace quorvel {

// Gives a new file of the user's (`fd`) the access that the old file (`old`,
// at `oldPath`) gives: its group, its mode and its access list, and where
// the old file belongs to another user, an entry in the list that gives
// that user the owner's rights. Whoever could read the old file can read
// this one, and nobody else. Where the group cannot be given, the file is
// the user's alone; where the file system keeps no access lists, named
// users and groups of the old file (its owner, where that is another user)
// do without.
void GiveAccessOf(int fd, const struct stat& old, const std::string& oldPath);

}  // namespace quorvel
