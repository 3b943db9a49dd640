// The print layout of an address file, as its own program because it needs
// Qt for the printer font: the other measurements stay free of Qt's memory.
//
//   quorvel_bench_print FILE     prints "print", "print.pages", "print.texts",
//                                "print.listMB", "print.peakMB"

#include <cstdio>
#include <fstream>
#include <string>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPrinter>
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

// Pages as a real print job would have them, text measured in the printer
// font at the printer's resolution, and nothing drawn: what is timed is the
// writer, the channel's layout and the font's measuring.
class MeasuringSurface : public PrintSurface {
public:
    MeasuringSurface(const QPrinter& printer, const QFontMetrics& metrics)
        : printer_(printer), metrics_(metrics), width_(printer.width()), height_(printer.height()) {}

    void StartJob() override { pages = 1; }
    void NewPage() override { ++pages; }
    void EndJob() override {}
    void MeasureBytes(ByteAdvances& advances) override { MeasurePrinterBytes(&printer_, advances); }
    void DrawText(int, int, std::string_view) override { ++texts; }
    int CellHeight() override { return metrics_.height(); }
    int AverageCharWidth() override { return metrics_.averageCharWidth(); }
    int PageWidth() override { return width_; }
    int PageHeight() override { return height_; }

    size_t pages = 0;
    size_t texts = 0;

private:
    const QPrinter& printer_;
    QFontMetrics metrics_;
    int width_, height_;
};

}  // namespace

using bench::Now;
using bench::StatusMB;

int Run(int argc, char** argv) {
    if (!bench::OneFileArgument(argc, argv))
        return bench::UsageExit("usage: quorvel_bench_print FILE\n"
                                "Lays out every entry of the address file FILE as the Print command would, on\n"
                                "pages of the printer's size in the printer font, drawing nothing; prints\n"
                                "\"print SECONDS\", \"print.pages N\" and \"print.texts N\".\n",
                                argc, argv);
    PrepareHeadlessQt();
    int qtArgc = 1;
    char arg0[] = "quorvel_bench_print";
    char* qtArgv[] = {arg0, nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    AddressList list;
    LoadAddressFile(list, argv[1], SortState{1, -1});

    // The printer the Print command would set up, as a PDF writer so no
    // print system is needed: its page size, resolution and font.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QFontMetrics metrics(PrinterFont(), &printer);
    MeasuringSurface surface(printer, metrics);
    // The peak is counted afresh from here, so it is the layout's own.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double listMB = StatusMB("VmRSS:");
    const double t0 = Now();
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
