#include "Printing.h"

#include "DesignFont.h"

#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QPrinterInfo>

#include "AddressList.h"
#include "Cp1252.h"
#include "Errors.h"
#include "PrinterDefaults.h"

namespace quorvel {

namespace {

const char* const NoDefaultPrinter = "Zur Zeit ist kein Standarddrucker gew\xE4hlt";
const char* const InvalidPrinter = "Ausgew\xE4hlter Drucker ist ung\xFCltig";
const char* const PrintRunning = "Druckvorgang l\xE4uft";

// How many texts are drawn between two turns of the event loop, besides
// the one at every new page.
constexpr int DrawsPerEventTurn = 200;

}  // namespace

QFont PrinterFont() {
    QFont font = DesignFont();
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString PrintedText(std::string_view bytes) {
    QString text = FromCp1252(bytes);
    text.replace(QChar(0x00AD), QLatin1Char('-'));
    return text;
}

void MeasurePrinterBytes(const QPaintDevice* device, ByteAdvances& advances) {
    // The advances come in 64ths of a pixel, so scaling them back is exact.
    const QFontMetricsF metrics(PrinterFont(), device);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        advances[static_cast<size_t>(b)] =
            static_cast<int32_t>(std::lround(metrics.horizontalAdvance(PrintedText(std::string_view(&byte, 1))) * 64));
    }
}

PainterSurface::PainterSurface(QPrinter& printer) : printer_(printer) {}

PainterSurface::~PainterSurface() {
    if (painter_ && painter_->isActive()) {
        printer_.abort();
        painter_->end();
    }
}

void PainterSurface::StartJob() {
    printer_.setDocName(QString());
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) {
        painter_.reset();
        throw EPrinterError(InvalidPrinter);
    }
    painter_->setFont(PrinterFont());
    painter_->setPen(QApplication::palette().color(QPalette::WindowText));
    ascent_ = painter_->fontMetrics().ascent();
}

void PainterSurface::NewPage() {
    printer_.newPage();
    LetEventsRun();
}

void PainterSurface::EndJob() {
    painter_->end();
    painter_.reset();
}

void PainterSurface::MeasureBytes(ByteAdvances& advances) { MeasurePrinterBytes(&printer_, advances); }

void PainterSurface::DrawText(int x, int y, std::string_view text) {
    painter_->drawText(QPoint(x, y + ascent_), PrintedText(text));
    if (++drawsSinceEvents_ >= DrawsPerEventTurn) LetEventsRun();
}

int PainterSurface::CellHeight() { return painter_->fontMetrics().height(); }
int PainterSurface::AverageCharWidth() { return painter_->fontMetrics().averageCharWidth(); }
int PainterSurface::PageWidth() { return printer_.width(); }
int PainterSurface::PageHeight() { return printer_.height(); }

void PainterSurface::LetEventsRun() {
    drawsSinceEvents_ = 0;
    QCoreApplication::processEvents();
}

AddressPrinter::AddressPrinter() = default;
AddressPrinter::~AddressPrinter() = default;

QString AddressPrinter::FindDefaultPrinter() const {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

std::unique_ptr<QPrinter> AddressPrinter::CreatePrinter(const QString& name) const {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    ApplyDefaults(*printer, CupsDefaults(name));
    return printer;
}

void AddressPrinter::Print(const AddressList& list) {
    if (busy_) throw EPrinterError(PrintRunning);
    // A print that finds no printer, or cannot open it, chooses nothing, so
    // the next print tries again.
    if (!printer_) {
        const QString name = FindDefaultPrinter();
        if (name.isEmpty()) throw EPrinterError(NoDefaultPrinter);
        std::unique_ptr<QPrinter> printer = CreatePrinter(name);
        if (!printer || !printer->isValid()) throw EPrinterError(InvalidPrinter);
        printer_ = std::move(printer);
    }

    busy_ = true;
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{busy_};

    try {
        PainterSurface surface(*printer_);
        PrintAddresses(list, surface);
    } catch (const EPrinterError&) {
        // Only opening the job raises this: the printer is unusable now.
        printer_.reset();
        throw;
    }
}

}  // namespace quorvel
