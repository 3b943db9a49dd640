// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every benchmark program reads off: the clock, and its own memory.
#include <chrono>
#include <fstream>
#include <string>

namespace quorvel::bench {

// Seconds on a clock that only goes forward.
inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A figure of /proc/self/status in MiB ("VmRSS:", "VmHWM:").
inline double StatusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return 0;
}

}  // namespace quorvel::bench
