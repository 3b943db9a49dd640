// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Printing.h"

#include "DesignFont.h"

#include <cmath>

#include <cups/cups.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPalette>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "AddressList.h"
#include "Cp1252.h"
#include "Errors.h"
#include "PdfDocument.h"
#include "PrinterDefaults.h"

namespace quorvel {

namespace {

const char* const NoDefaultPrinter = "Zur Zeit ist kein Standarddrucker gew\xE4hlt";
const char* const InvalidPrinter = "Ausgew\xE4hlter Drucker ist ung\xFCltig";
const char* const PrintRunning = "Druckvorgang l\xE4uft";
const char* const PrintRefused = "Der Drucker hat den Druckauftrag abgelehnt: ";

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

// Where the bytes of a job go: a job of the print system, or a file.
class JobOutput {
public:
    virtual ~JobOutput() = default;
    virtual void Write(const char* data, size_t size) = 0;
    // Hands the job over whole.
    virtual void Finish() = 0;
};

namespace {

// A file, for a printer that prints into one. Removed when not finished:
// a write or a close that fails (a full disk) says so as a save does, with
// the I/O code's message, and leaves no cut-off file behind.
class FileOutput : public JobOutput {
public:
    FileOutput(const QString& path, SystemCalls& calls) : calls_(calls), path_(QFile::encodeName(path).toStdString()) {
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) throw EPrinterError(InvalidPrinter);
    }
    ~FileOutput() override {
        if (fd_ < 0) return;
        calls_.Close(fd_);
        std::remove(path_.c_str());
    }
    void Write(const char* data, size_t size) override {
        while (size > 0) {
            const long n = calls_.Write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EInOutError(IOCodeFromErrno(errno, path_));
            if (n == 0) throw EInOutError(IOCodeFromErrno(ENOSPC));  // nothing taken and no reason given: no room
            data += n;
            size -= static_cast<size_t>(n);
        }
    }
    void Finish() override {
        const int fd = fd_;
        fd_ = -1;
        if (calls_.Close(fd) != 0) {
            const IOCode code = IOCodeFromErrno(errno, path_);
            std::remove(path_.c_str());
            throw EInOutError(code);
        }
    }

private:
    SystemCalls& calls_;
    std::string path_;
    int fd_ = -1;
};

// What the print system answered last, for the message of a refused job.
std::string CupsReason() {
    const char* text = cupsLastErrorString();
    QString reason = QString::fromUtf8(text && *text ? text : ippErrorString(cupsLastError()));
    return ToCp1252(reason);
}

[[noreturn]] void Refused(const std::string& reason) {
    throw EPrintRefused(std::string(PrintRefused) + reason);
}

// A job of the CUPS server on its own connection, so whatever else asks
// the server while the job is produced does not meet a half-sent document.
// Whatever the server refuses while the job is handed over (creating it,
// starting its document, a part of it, its end) ends the job with the
// server's reason; once it has the document whole, the job is the server's.
// Cancelled when not finished.
class CupsOutput : public JobOutput {
public:
    CupsOutput(const QString& destination, const QPageSize& paper) {
        try {
            Open(destination, paper);
        } catch (...) {
            Close(true);
            throw;
        }
    }
    ~CupsOutput() override { Close(true); }
    void Write(const char* data, size_t size) override {
        buffer_.append(data, size);
        if (buffer_.size() >= BufferSize) Send();
    }
    void Finish() override {
        Send();
        if (cupsFinishDocument(http_, name_.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) Refused(CupsReason());
        Close(false);
    }

private:
    static constexpr size_t BufferSize = 1 << 16;

    void Open(const QString& destination, const QPageSize& paper) {
        name_ = CupsQueueAndInstance(destination).first.toStdString();
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!http_) {
            const int error = errno;
            Refused(ToCp1252(QString::fromLocal8Bit(cupsServer()) + QStringLiteral(": ") +
                             QString::fromLocal8Bit(std::strerror(error))));
        }
        cups_option_t* options = nullptr;
        int count = 0;
        const QSizeF mm = paper.size(QPageSize::Millimeter);
        if (pwg_media_t* media = pwgMediaForSize(qRound(mm.width() * 100), qRound(mm.height() * 100)))
            count = cupsAddOption("media", media->pwg, count, &options);
        job_ = CreateJob(count, options);
        cupsFreeOptions(count, options);
        if (job_ <= 0) Refused(CupsReason());
        if (cupsStartDocument(http_, name_.c_str(), job_, "", CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
            Refused(CupsReason());
        buffer_.reserve(BufferSize);
    }

    // The Create-Job request on its own: the library's own call first asks
    // the printer for all it can do, which takes longer than the whole job.
    int CreateJob(int count, cups_option_t* options) {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         name_.c_str());
        ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "");
        cupsEncodeOptions2(request, count, options, IPP_TAG_JOB);
        ipp_t* response = cupsDoRequest(http_, request, ("/printers/" + name_).c_str());
        ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
        const int job = id ? ippGetInteger(id, 0) : 0;
        ippDelete(response);
        return job;
    }

    // Ends the connection, once; `cancel`: the job goes too.
    void Close(bool cancel) {
        if (!http_) return;  // closed already, or never connected
        httpClose(http_);
        http_ = nullptr;
        if (cancel && job_ > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, name_.c_str(), job_, 0);
    }

    void Send() {
        if (buffer_.empty()) return;
        if (cupsWriteRequestData(http_, buffer_.data(), buffer_.size()) != HTTP_STATUS_CONTINUE) {
            // The server's answer says why it stopped reading.
            ippDelete(cupsGetResponse(http_, ("/printers/" + name_).c_str()));
            Refused(CupsReason());
        }
        buffer_.clear();
    }

    std::string name_;
    http_t* http_ = nullptr;
    int job_ = 0;
    std::string buffer_;
};

}  // namespace

PdfSurface::PdfSurface(QPrinter& printer, SystemCalls& calls) : printer_(printer), calls_(calls) {}

// An unfinished job's output is dropped with it: a file removed, a CUPS
// job cancelled.
PdfSurface::~PdfSurface() = default;

void PdfSurface::StartJob() {
    const QPageLayout layout = printer_.pageLayout();
    if (printer_.outputFileName().isEmpty())
        output_ = std::make_unique<CupsOutput>(printer_.printerName(), layout.pageSize());
    else
        output_ = std::make_unique<FileOutput>(printer_.outputFileName(), calls_);

    const QFont font(PrinterFont(), &printer_);
    const QFontMetrics metrics(font, &printer_);
    ascent_ = metrics.ascent();
    cell_ = metrics.height();
    average_ = metrics.averageCharWidth();
    MeasurePrinterBytes(&printer_, advances_);
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    const double color[3] = {ink.redF(), ink.greenF(), ink.blueF()};
    const PdfDocument::Page page{layout.fullRect(QPageLayout::Point).size(), layout.paintRect(QPageLayout::Point),
                                 printer_.resolution()};
    JobOutput* output = output_.get();
    document_ = std::make_unique<PdfDocument>([output](const char* data, size_t size) { output->Write(data, size); },
                                              page, QRawFont::fromFont(font), advances_, color);
    document_->Begin();
}

void PdfSurface::NewPage() {
    document_->NewPage();
    LetEventsRun();
}

void PdfSurface::EndJob() {
    document_->End();
    document_.reset();
    output_->Finish();
    output_.reset();
}

void PdfSurface::MeasureBytes(ByteAdvances& advances) { advances = advances_; }

void PdfSurface::DrawText(int x, int y, std::string_view text) {
    document_->Text(x, y + ascent_, text);
    if (++drawsSinceEvents_ >= DrawsPerEventTurn) LetEventsRun();
}

int PdfSurface::CellHeight() { return cell_; }
int PdfSurface::AverageCharWidth() { return average_; }
int PdfSurface::PageWidth() { return printer_.width(); }
int PdfSurface::PageHeight() { return printer_.height(); }

void PdfSurface::LetEventsRun() {
    drawsSinceEvents_ = 0;
    QCoreApplication::processEvents();
}

AddressPrinter::AddressPrinter() = default;
AddressPrinter::~AddressPrinter() = default;

QString AddressPrinter::FindDefaultPrinter() const {
    // The print system's own answer: the list of all destinations marks
    // none as the default when the default comes from the environment
    // (LPDEST, PRINTER) and the user has options of their own (lpoptions).
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return QString();
    QString name = QString::fromLocal8Bit(dest->name);
    if (dest->instance) name += QLatin1Char('/') + QString::fromLocal8Bit(dest->instance);
    cupsFreeDests(1, dest);
    return name;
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
        PdfSurface surface(*printer_);
        PrintAddresses(list, surface);
    } catch (const EPrintRefused&) {
        // The printer stays chosen: the print system said no to this job.
        throw;
    } catch (const EPrinterError&) {
        // Only opening the job raises this: the printer is unusable now.
        printer_.reset();
        throw;
    }
}

}  // namespace quorvel
