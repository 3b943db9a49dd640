// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: from starting the program to its main window's first picture on
// the screen, for Quorvel (its real start-up: the title, Qt's translations,
// the three windows) and, in turns with it, for a bare Qt program showing a
// main window with an empty 8-column table (quorvel_bench_bare_window, beside
// this program). Each run is a fresh process. Measure on an X server:
//
//   QT_QPA_PLATFORM=xcb xvfb-run -a quorvel_bench_startup [--runs N]
//
// prints each pair, the medians and the median of the pairs' ratios.
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FirstPicture.h"
#include "Headless.h"
#include "Measure.h"
#include "Startup.h"
#include "Usage.h"

extern char** environ;

namespace {

const char kUsage[] =
    "usage: quorvel_bench_startup [--runs N]\n"
    "  Times Quorvel's start-up to its window's first picture, in turns with a\n"
    "  bare Qt program's (N pairs, default 11). QT_QPA_PLATFORM=xcb under an X\n"
    "  server (xvfb-run -a) measures a real display.\n";

// Seconds from starting the program to the byte its first picture writes.
double TimeToFirstPicture(const std::string& program, std::vector<std::string> args) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(1);
    args.insert(args.begin(), program);
    args.push_back(std::to_string(fds[1]));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const double start = quorvel::bench::Now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    ::close(fds[1]);
    char shown = 0;
    const bool ok = ::read(fds[0], &shown, 1) == 1;
    const double took = quorvel::bench::Now() - start;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!ok) {
        std::fprintf(stderr, "%s showed no window\n", program.c_str());
        std::exit(1);
    }
    return took;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The measured program: Quorvel's start-up, reporting to the pipe.
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        const int pipe = std::atoi(argv[2]);
        PrepareHeadlessQt();
        QApplication app(argc, argv);
        std::unique_ptr<FirstPicture> watch;
        return quorvel::RunProgram([&](QWidget& window) { watch = std::make_unique<FirstPicture>(window, pipe); });
    }
    int runs = 11;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0 && std::atoi(argv[2]) > 0)
        runs = std::atoi(argv[2]);
    else if (argc != 1)
        return quorvel::bench::UsageExit(kUsage, argc, argv);

    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = '\0';
    const std::string me = self;
    const std::string bare = me.substr(0, me.rfind('/') + 1) + "quorvel_bench_bare_window";

    std::vector<double> ours, theirs, ratios;
    std::printf("pair  quorvel   bare      ratio\n");
    for (int i = 0; i < runs; ++i) {
        // The order within a pair alternates, so neither side always runs
        // with the files the other just read in the cache.
        double a = 0, b = 0;
        if (i % 2 == 0) {
            a = TimeToFirstPicture(me, {"--child"});
            b = TimeToFirstPicture(bare, {});
        } else {
            b = TimeToFirstPicture(bare, {});
            a = TimeToFirstPicture(me, {"--child"});
        }
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
        std::printf("%4d  %.1f ms  %.1f ms  %.2f\n", i + 1, a * 1e3, b * 1e3, a / b);
    }
    std::printf("startup.quorvel_ms %.1f\nstartup.bare_ms %.1f\nstartup.ratio %.2f (pairs %.2f-%.2f)\n",
                Median(ours) * 1e3, Median(theirs) * 1e3, Median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
