// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A real print through the print system: the Print command on a list of
// generated addresses, to the default printer (the benchmark's own CUPS
// server, started by scripts/bench.sh). Measures how long the command takes
// until the job is handed to the print system, and the longest time the
// application's events had to wait meanwhile.
//
//   quorvel_bench_real_print [ENTRIES]   prints "realprint.*" figures; 5000 entries by default

#include <QApplication>
#include <QTimer>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AddressFile.h"
#include "AddressGenerator.h"
#include "AddressList.h"
#include "Errors.h"
#include "Headless.h"
#include "Measure.h"
#include "Printing.h"
#include "Usage.h"

using quorvel::bench::Now;

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: quorvel_bench_real_print [ENTRIES]\n"
        "Prints ENTRIES generated addresses (5000 when not given) on the default\n"
        "printer through the Print command; prints the \"realprint.*\" figures.\n";
    long entries = 5000;
    if (argc > 1) {
        char* end = nullptr;
        entries = argc == 2 && argv[1][0] != '-' ? std::strtol(argv[1], &end, 10) : -1;
        if (end == argv[1] || (end && *end != '\0') || entries < 0) return quorvel::bench::UsageExit(kUsage, argc, argv);
    }
    PrepareHeadlessQt();
    int qtArgc = 1;
    char arg0[] = "quorvel_bench_real_print";
    char* qtArgv[] = {arg0, nullptr};
    QApplication app(qtArgc, qtArgv);

    using namespace quorvel;
    AddressList list;
    {
        // The rows as Open places them.
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("quorvel-bench-real-print-" + std::to_string(::getpid()) + ".csv"))
                                     .string();
        if (!bench::WriteAddressFile(path, static_cast<size_t>(entries))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        try {
            LoadAddressFile(list, path, SortState{}).Raise();
        } catch (const Error& e) {
            std::remove(path.c_str());
            std::fprintf(stderr, "%s\n", e.Message().c_str());
            return 1;
        }
        std::remove(path.c_str());
    }

    // A timer that fires whenever the event loop gets a turn: the gaps
    // between its ticks are how long a click or a repaint would wait.
    double last = 0, worst = 0;
    int turns = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = Now();
        worst = std::max(worst, now - last);
        last = now;
        ++turns;
    });

    AddressPrinter printer;
    try {
        tick.start();
        last = Now();
        const double t0 = last;
        printer.Print(list);
        const double t1 = Now();
        worst = std::max(worst, t1 - last);
        std::printf("realprint %.9g\n", t1 - t0);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
    std::printf("realprint.wait %.9g\nrealprint.turns %d\nrealprint.entries %zu\n", worst, turns, list.Count());
    return 0;
}
