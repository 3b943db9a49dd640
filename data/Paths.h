// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A path taken apart, in one place: its folder, its name, and the name's
// extension. Paths are bytes as the system keeps them; nothing is looked
// up on disk.
#include <string>

namespace quorvel {

// The folder that holds `path`: "." for a bare name, "/" for a name in the
// root folder ("/d/a.csv" gives "/d").
std::string FolderOf(const std::string& path);

// The last name of `path` ("/d/a.csv" gives "a.csv").
std::string NameOf(const std::string& path);

// Where the extension of `name` begins (its last "."), or name.size() where
// it has none: a name that only starts with a dot (".profile") has none.
size_t ExtensionAt(const std::string& name);

}  // namespace quorvel
