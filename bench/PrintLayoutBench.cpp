// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The whole print job of an address file, as its own program because it
// needs Qt for the printer font: the other measurements stay free of Qt's
// memory. What is timed is what the user waits for after Print: the layout,
// the PDF and its hand-over.
//
//   quorvel_bench_print FILE [OUT]   prints "print", "print.pages", "print.texts",
//                                    "print.listMB", "print.peakMB"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include "AddressFile.h"
#include "AddressList.h"
#include "Errors.h"
#include "PrintLayout.h"
#include "Printing.h"
#include "Headless.h"
#include "Measure.h"
#include "Usage.h"

namespace quorvel {

namespace {

// The print job's own surface, counting what it is given.
class CountingSurface : public PrintSurface {
public:
    explicit CountingSurface(PrintSurface& job) : job_(job) {}

    void StartJob() override {
        job_.StartJob();
        pages = 1;
    }
    void NewPage() override {
        job_.NewPage();
        ++pages;
    }
    void EndJob() override { job_.EndJob(); }
    void MeasureBytes(ByteAdvances& advances) override { job_.MeasureBytes(advances); }
    void DrawText(int x, int y, std::string_view text) override {
        job_.DrawText(x, y, text);
        ++texts;
    }
    int CellHeight() override { return job_.CellHeight(); }
    int AverageCharWidth() override { return job_.AverageCharWidth(); }
    int PageWidth() override { return job_.PageWidth(); }
    int PageHeight() override { return job_.PageHeight(); }

    size_t pages = 0;
    size_t texts = 0;

private:
    PrintSurface& job_;
};

// The printer the Print command sets up for the system's default printer,
// with its paper, printable area and resolution.
class BenchPrinter : public AddressPrinter {
public:
    std::unique_ptr<QPrinter> Default() const {
        const QString name = FindDefaultPrinter();
        return name.isEmpty() ? nullptr : CreatePrinter(name);
    }
};

}  // namespace

using bench::Now;
using bench::StatusMB;

int Run(int argc, char** argv) {
    if (!(argc == 2 || argc == 3) || argv[1][0] == '-' || (argc == 3 && argv[2][0] == '-'))
        return bench::UsageExit(
            "usage: quorvel_bench_print FILE [OUT]\n"
            "Prints every entry of the address file FILE as the Print command does: laid\n"
            "out on the default printer's paper in the printer font, written as PDF and\n"
            "handed to that printer, or with OUT written into the file OUT instead (on\n"
            "Qt's own PDF printer's paper where there is no default printer). Prints\n"
            "\"print SECONDS\", \"print.pages N\" and \"print.texts N\".\n",
            argc, argv);
    PrepareHeadlessQt();
    int qtArgc = 1;
    char arg0[] = "quorvel_bench_print";
    char* qtArgv[] = {arg0, nullptr};
    QApplication app(qtArgc, qtArgv);

    AddressList list;
    LoadAddressFile(list, argv[1], SortState{1, -1}).Raise();

    std::unique_ptr<QPrinter> printer = BenchPrinter().Default();
    if (!printer && argc == 2) {
        std::fprintf(stderr, "no default printer\n");
        return 1;
    }
    if (!printer) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (argc == 3) {
        // Into the file, on the same paper at the same resolution.
        const QPageLayout layout = printer->pageLayout();
        const int resolution = printer->resolution();
        printer->setOutputFileName(QString::fromLocal8Bit(argv[2]));
        printer->setResolution(resolution);
        printer->setPageLayout(layout);
    }
    // The peak is counted afresh from here, so it is the job's own.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double listMB = StatusMB("VmRSS:");
    const double t0 = Now();
    PdfSurface job(*printer);
    CountingSurface surface(job);
    PrintAddresses(list, surface);
    std::printf("print %.9g\n", Now() - t0);
    std::printf("print.listMB %.9g\nprint.peakMB %.9g\n", listMB, StatusMB("VmHWM:"));
    std::printf("print.pages %zu\nprint.texts %zu\n", surface.pages, surface.texts);
    return 0;
}

}  // namespace quorvel

int main(int argc, char** argv) {
    try {
        return quorvel::Run(argc, argv);
    } catch (const quorvel::Error& e) {
        std::fprintf(stderr, "%s\n", e.Message().c_str());
        return 1;
    }
}
