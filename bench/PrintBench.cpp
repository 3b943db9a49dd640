#include "PrintBench.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPrinter>
#include <sys/stat.h>
#include <unistd.h>

#include "AddressFile.h"
#include "AddressList.h"
#include "Cp1252.h"
#include "PrintLayout.h"
#include "Printing.h"
#include "TextChannel.h"

namespace quorvel {

namespace {

// Pages as a real print job would have them, text measured in the printer
// font at the printer's resolution, and nothing drawn: what is timed is the
// writer, the channel's layout and the font's measuring.
class MeasuringSurface : public PrintSurface {
public:
    MeasuringSurface(const QFontMetrics& metrics, int width, int height)
        : metrics_(metrics), width_(width), height_(height) {}

    void StartJob() override { pages = 1; }
    void NewPage() override { ++pages; }
    void EndJob() override {}
    int TextWidth(std::string_view text) override { return metrics_.horizontalAdvance(FromCp1252(text)); }
    void DrawText(int, int, std::string_view) override { ++texts; }
    int CellHeight() override { return metrics_.height(); }
    int AverageCharWidth() override { return metrics_.averageCharWidth(); }
    int PageWidth() override { return width_; }
    int PageHeight() override { return height_; }

    size_t pages = 0;
    size_t texts = 0;

private:
    QFontMetrics metrics_;
    int width_, height_;
};

}  // namespace

bool PrintLayoutAvailable() { return true; }

bool MeasurePrintLayout(const AddressList& list, PrintResult& result, double& seconds,
                        double (*now)()) {
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a folder of its own for run-time files, or it says so.
        const QByteArray dir = "/tmp/quorvel-bench-runtime-" + QByteArray::number(::getuid());
        ::mkdir(dir.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    static int argc = 3;
    static char arg0[] = "quorvel_bench", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
    // The printer the Print command would set up, as a PDF writer so no
    // print system is needed: its page size, resolution and font.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QFontMetrics metrics(PrinterFont(), &printer);
    MeasuringSurface surface(metrics, printer.width(), printer.height());
    const double t0 = now();
    PrinterChannel channel(surface);
    channel.Open();
    CheckIO(channel);
    WriteAddresses(list, channel);
    channel.Close();
    CheckIO(channel);
    seconds = now() - t0;
    result.pages = surface.pages;
    result.lines = surface.texts;
    return true;
}

}  // namespace quorvel
