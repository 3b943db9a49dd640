// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names a save gives files beside the one it replaces: the hidden name
// of its new file, and the name a person sees of a backup copy or a rescue
// file. Each fits any folder the target's name fits (255 bytes).
#include <string>

namespace quorvel {

// A hidden name beside `target` (a path) for a save's new file, new at
// every call: "." and the target's name, cut so the whole fits, ".", four
// letters or digits drawn at random and four that check them. The check
// letters are computed over the whole of the target's name and the drawn
// ones, so two targets whose names differ only past the cut still tell
// their hidden files apart.
std::string HiddenName(const std::string& target);

// Whether `name` (a name in the target's folder, without the folder) is one
// HiddenName(target) gives: a leftover of a killed save of that target, and
// not a file a person named alike (".adressen.csv.original").
bool IsHiddenName(const std::string& name, const std::string& target);

// A name beside `path` that shows what the file is: the file's name without
// its extension, the label in parentheses and numbered from 2 on, and the
// file's own extension, where the file has none or has `extension` in other
// letters (".CSV"), `extension` as given (the one the caller's file filter
// lists); cut so it fits any folder ("adressen.csv", "Sicherung", 2, ".csv"
// gives "adressen (Sicherung 2).csv"; "adressen.vcf" gives "adressen
// (Sicherung 2).vcf").
std::string NameBeside(const std::string& path, const std::string& label, int number, const std::string& extension);

}  // namespace quorvel
