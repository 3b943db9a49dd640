// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work in two parts that run at the same time where the machine has a
// second core.
#include <system_error>
#include <thread>

namespace quorvel {

inline bool SecondCore() {
    static const bool two = std::thread::hardware_concurrency() > 1;
    return two;
}

// Runs `work(part)` for part 0 and 1, on two threads when `two` and a
// second thread can be had, else one after the other. The work must not
// throw: it runs on a thread of its own.
template <class Work>
void Both(bool two, const Work& work) {
    std::thread helper;
    if (two) {
        try {
            helper = std::thread([&] { work(1); });
        } catch (const std::system_error&) {
            // no thread to be had: this one does both parts
        }
    }
    work(0);
    if (helper.joinable()) {
        helper.join();
    } else {
        work(1);
    }
}

}  // namespace quorvel
