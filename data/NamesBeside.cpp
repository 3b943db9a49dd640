// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamesBeside.h"

#include <cstdint>
#include <random>
#include <string_view>
#include <strings.h>
#include <sys/random.h>

#include "Paths.h"

namespace quorvel {

namespace {

constexpr size_t kNameMax = 255;  // the longest file name of the usual file systems

// The letters of a hidden name after the target's name: kDrawn drawn at
// random, then as many that check them.
constexpr size_t kTail = 8;
constexpr size_t kDrawn = 4;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";

// The start of every hidden name beside the target: "." and the target's
// name, cut so the whole fits any name the folder takes, and ".".
std::string HiddenStart(const std::string& name) { return "." + name.substr(0, kNameMax - kTail - 2) + "."; }

// The four letters that end a hidden name for the target named `name`
// whose drawn letters are `drawn`. The whole name goes in, not only the
// part the hidden name keeps: two targets that differ only past the cut
// get different letters, so a save's sweep never takes the other's file.
std::string HiddenCheck(std::string_view name, std::string_view drawn) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    const auto add = [&hash](std::string_view bytes) {
        for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    };
    add(name);
    add("/");  // no name holds it: the name and the letters stay apart
    add(drawn);
    std::string check;
    for (size_t i = 0; i < kTail - kDrawn; ++i, hash /= kLetters.size())
        check.push_back(kLetters[hash % kLetters.size()]);
    return check;
}

}  // namespace

std::string HiddenName(const std::string& target) {
    // Fresh from the system every time, so processes forked from one
    // another draw different names too.
    unsigned char bytes[kDrawn] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        std::random_device device;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
    }
    const std::string name = NameOf(target);
    std::string drawn;
    for (const unsigned char b : bytes) drawn.push_back(kLetters[b % kLetters.size()]);
    return FolderOf(target) + "/" + HiddenStart(name) + drawn + HiddenCheck(name, drawn);
}

bool IsHiddenName(const std::string& name, const std::string& target) {
    const std::string targetName = NameOf(target);
    const std::string start = HiddenStart(targetName);
    if (name.size() != start.size() + kTail || name.compare(0, start.size(), start) != 0) return false;
    const std::string_view drawn = std::string_view(name).substr(start.size(), kDrawn);
    if (drawn.find_first_not_of(kLetters) != std::string_view::npos) return false;
    return name.compare(start.size() + kDrawn, std::string::npos, HiddenCheck(targetName, drawn)) == 0;
}

std::string NameBeside(const std::string& path, const std::string& label, int number, const std::string& extension) {
    std::string base = NameOf(path);
    // The caller's own extension is written as its filter lists it; any
    // other stays as the file has it, so the name shows up wherever the
    // file itself does.
    std::string own = base.substr(ExtensionAt(base));
    base.resize(base.size() - own.size());
    if (own.empty() || ::strcasecmp(own.c_str(), extension.c_str()) == 0) own = extension;
    std::string tail = " (" + label;
    if (number > 1) tail += " " + std::to_string(number);
    tail += ")" + own;
    if (tail.size() > kNameMax) tail.resize(kNameMax);
    if (base.size() + tail.size() > kNameMax) base.resize(kNameMax - tail.size());
    return FolderOf(path) + "/" + base + tail;
}

}  // namespace quorvel
