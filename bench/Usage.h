// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How every benchmark program answers its command line: --help (or -h)
// prints the usage on stdout and ends with 0; an option it does not take
// prints the usage on stderr and ends with 2, before anything is measured.
#include <cstdio>
#include <cstring>

namespace quorvel::bench {

inline bool AskedForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// Prints `usage` and gives the exit code: 0 when it was asked for, else 2.
inline int UsageExit(const char* usage, int argc, char** argv) {
    const bool asked = AskedForHelp(argc, argv);
    std::fputs(usage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

// A program that takes one file name: exactly one argument that is no option
// (a file whose name starts with "-" is given as ./-name).
inline bool OneFileArgument(int argc, char** argv) {
    return argc == 2 && argv[1][0] != '-';
}

}  // namespace quorvel::bench
