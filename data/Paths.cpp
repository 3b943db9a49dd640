// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Paths.h"

namespace quorvel {

// Splits at the last slash or dot by text alone, so "a/b/" has folder "a/b" and an empty name.
std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // Cutting at 0 would give an empty string, not the root.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

size_t ExtensionAt(const std::string& name) {
    const auto dot = name.find_last_of('.');
    // "a.tar.gz" gives 5; "a." gives 1.
    return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

}  // namespace quorvel
