// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Print command on Qt's printing: into PDF files through a seam, and
// through the real print system when the test run provides a CUPS server
// (scripts/cups-private.sh, started by scripts/test.sh).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTextLayout>
#include <QTimer>

#include "AddressFile.h"
#include "AddressGenerator.h"
#include "AddressList.h"
#include "ChildTest.h"
#include "Errors.h"
#include "MainWindowHarness.h"
#include "OwnPrintServer.h"
#include "PdfPrinter.h"
#include "Printing.h"

using namespace quorvel;
using windowtest::PdfPrinter;

namespace {

const std::string NoDefault = "Zur Zeit ist kein Standarddrucker gew\xE4hlt";
const std::string Invalid = "Ausgew\xE4hlter Drucker ist ung\xFCltig";
const std::string Running = "Druckvorgang l\xE4uft";

// n entries named Name0000, Name0001, ... with a few more fields.
void Fill(AddressList& list, int n) {
    for (int i = 0; i < n; ++i) {
        AddressEntry e;
        char name[16];
        std::snprintf(name, sizeof name, "Name%04d", i);
        e.Name = name;
        e.VName = "Erika";
        e.Str = "Stra\xDF" "e 1";
        e.PLZ = "12345 Musterstadt";
        e.Geb = "24.12.80";
        list.StoreEntry(list.AppendEmpty(), e, SortState{});
    }
}

// Lines a page of this printer takes: floor(H / h) - 1 with h = c + 2.
int LinesPerPage(QPagedPaintDevice& printer) {
    const QFontMetrics metrics(PrinterFont(), &printer);
    return printer.height() / (metrics.height() + 2) - 1;
}

// The same for the PDF printer the tests print into.
int PdfLinesPerPage() {
    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    return LinesPerPage(probe);
}

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int PdfPages(const QString& path) {
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run("pdfinfo", {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& path) { return Run("pdftotext", {path, "-"}); }

std::string MessageOf(AddressPrinter& printer, const AddressList& list) {
    try {
        printer.Print(list);
    } catch (const EPrinterError& e) {
        return e.Message();
    }
    return "(printed)";
}

// Where the words whose letters a font likes to join (and a soft hyphen)
// must come out as typed.
AddressEntry LigatureEntry() {
    AddressEntry e;
    e.Name = "Hoffmann";
    e.VName = "fifty";
    e.Str = "Waffelstra\xDF" "e 1";
    e.PLZ = "soft\xADhyphen";
    return e;
}

// The texts between the channel's control characters in an address file:
// the pieces of a line the layout measures as a whole.
std::vector<std::string> Runs(const std::string& bytes) {
    std::vector<std::string> runs;
    std::string run;
    for (const char ch : bytes) {
        if (ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f') {
            if (!run.empty()) runs.push_back(run);
            run.clear();
        } else {
            run.push_back(ch);
        }
    }
    if (!run.empty()) runs.push_back(run);
    return runs;
}

// Names the default printer but lets the real code try to open it.
class MissingPrinter : public AddressPrinter {
protected:
    QString FindDefaultPrinter() const override { return QStringLiteral("Quorvel-Missing"); }
};

}  // namespace

TEST(Print, NoDefaultPrinterEveryTimeUntilOneIsThere) {
    QTemporaryDir dir;
    PdfPrinter printer(dir.filePath("out.pdf"));
    printer.defaultName.clear();
    AddressList list;
    EXPECT_EQ(MessageOf(printer, list), NoDefault);
    EXPECT_EQ(MessageOf(printer, list), NoDefault);
    EXPECT_EQ(printer.finds, 2);
    printer.defaultName = QStringLiteral("Quorvel-Test");
    EXPECT_EQ(MessageOf(printer, list), "(printed)");
    EXPECT_FALSE(printer.Busy());
}

TEST(Print, PrinterThatCannotBeOpened) {
    QTemporaryDir dir;
    PdfPrinter printer(dir.filePath("out.pdf"));
    printer.canOpen = false;
    AddressList list;
    EXPECT_EQ(MessageOf(printer, list), Invalid);
    EXPECT_EQ(MessageOf(printer, list), Invalid);
    EXPECT_EQ(printer.finds, 2);  // nothing was chosen, so it asks again

    MissingPrinter missing;
    EXPECT_EQ(MessageOf(missing, list), Invalid);

    // A printer whose job cannot be started is given up as well.
    PdfPrinter unwritable(QStringLiteral("/nonexistent/folder/out.pdf"));
    EXPECT_EQ(MessageOf(unwritable, list), Invalid);
    EXPECT_EQ(MessageOf(unwritable, list), Invalid);
    EXPECT_EQ(unwritable.creates, 2);
    EXPECT_FALSE(unwritable.Busy());
}

// A disk that fills up under a print into a file: the writes fail from the
// `failFrom`th on, or the close reports what it could not write.
struct FullDisk : SystemCalls {
    int failFrom = -1;  // -1: no write fails
    bool takesNothing = false;  // a failing write takes nothing and says no reason
    int closeError = 0;
    int writes = 0;
    long Write(int fd, const char* buf, size_t n) override {
        if (failFrom >= 0 && writes >= failFrom) {
            if (takesNothing) return 0;
            errno = ENOSPC;
            return -1;
        }
        ++writes;
        return SystemCalls::Write(fd, buf, n);
    }
    int Close(int fd) override {
        const int result = SystemCalls::Close(fd);
        if (closeError == 0) return result;
        errno = closeError;
        return -1;
    }
};

TEST(Print, AFileThatCannotBeWrittenOrClosedSaysSoAndGoes) {
    const struct {
        const char* what;
        int failFrom;
        bool takesNothing;
        int closeError;
        std::string message;
    } cases[] = {
        {"the first write", 0, false, 0, "E/A-Fehler 112"},
        {"a later write", 2, false, 0, "E/A-Fehler 112"},
        {"a write that takes nothing", 1, true, 0, "E/A-Fehler 112"},
        {"the close, for want of room", -1, false, ENOSPC, "E/A-Fehler 112"},
        {"the close, for the device", -1, false, EIO, "E/A-Fehler 1117"},
    };
    AddressList list;
    Fill(list, 300);  // several pages: several writes
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        FullDisk disk;
        disk.failFrom = c.failFrom;
        disk.takesNothing = c.takesNothing;
        disk.closeError = c.closeError;
        std::string message = "(printed)";
        try {
            PdfSurface surface(printer, disk);
            PrintAddresses(list, surface);
        } catch (const EInOutError& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message);
        EXPECT_FALSE(QFile::exists(path)) << "a cut-off file is left";
    }
    // The same disk with room prints the whole job.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    FullDisk room;
    {
        PdfSurface surface(printer, room);
        PrintAddresses(list, surface);
    }
    EXPECT_GT(room.writes, 0);
    EXPECT_GT(PdfPages(dir.filePath("out.pdf")), 1);
}

TEST(Print, FirstChoiceIsKeptForTheRun) {
    QTemporaryDir dir;
    PdfPrinter printer(dir.filePath("out.pdf"));
    AddressList list;
    Fill(list, 3);
    printer.Print(list);
    printer.defaultName.clear();  // the system's default goes away
    printer.Print(list);
    EXPECT_EQ(printer.finds, 1);
    EXPECT_EQ(printer.creates, 1);
    EXPECT_EQ(PdfPages(dir.filePath("out.pdf")), 1);
}

TEST(Print, PagesFollowTheLayout) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    PdfPrinter printer(path);
    const int perPage = PdfLinesPerPage();
    ASSERT_GT(perPage, 10);

    const struct { int entries; int pages; } cases[] = {
        {0, 1}, {perPage - 1, 1}, {perPage, 2}, {perPage + 5, 2},
    };
    for (const auto& c : cases) {
        AddressList list;
        Fill(list, c.entries);
        printer.Print(list);
        EXPECT_EQ(PdfPages(path), c.pages) << c.entries << " entries, " << perPage << " lines a page";
    }

    AddressList list;
    Fill(list, 2);
    list.StoreEntry(list.AppendEmpty(), AddressEntry{}, SortState{});
    printer.Print(list);
    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Name0000,Erika,Stra\xC3\x9F" "e 1,12345 Musterstadt,,,24.12.80,"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",,,,,,,"))) << text.toStdString();
}

TEST(Print, SecondPrintDuringAJobIsRefusedAndTheFirstCompletes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    PdfPrinter printer(path);
    AddressList list;
    Fill(list, 300);

    std::string second;
    bool busyMeanwhile = false;
    QTimer::singleShot(0, [&] {
        busyMeanwhile = printer.Busy();
        second = MessageOf(printer, list);
    });
    printer.Print(list);

    EXPECT_TRUE(busyMeanwhile);
    EXPECT_EQ(second, Running);
    EXPECT_FALSE(printer.Busy());
    EXPECT_EQ(PdfPages(path), 300 / PdfLinesPerPage() + 1);
    EXPECT_TRUE(PdfText(path).contains(QStringLiteral("Name0299,Erika")));
}

// Every character is its own glyph with its own advance, so the layout can
// add up the advances of single bytes: the sum must be Qt's own measuring
// of the whole text, for every byte, every line of the benchmark's address
// files and of the test files, and at every resolution a printer may have.
TEST(PrintFont, TextWidthIsTheSumOfItsBytes) {
    std::vector<std::string> texts;
    std::string generated;
    quorvel::bench::GenerateAddresses(generated, 2000);
    for (auto& run : Runs(generated)) texts.push_back(std::move(run));
    for (const auto& name : QDir(QStringLiteral(QUORVEL_READ_CORPUS)).entryList(QDir::Files)) {
        QFile file(QDir(QStringLiteral(QUORVEL_READ_CORPUS)).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        for (auto& run : Runs(file.readAll().toStdString())) texts.push_back(std::move(run));
    }
    ASSERT_GT(texts.size(), 2000u);
    std::string all;  // every byte the layout measures, side by side
    for (int b = 0; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        if (Runs(std::string(1, ch)).empty()) continue;
        all.push_back(ch);
        texts.push_back(std::string("H") + ch + "o");
        texts.push_back(std::string("f") + ch + ch + "i");
    }
    texts.push_back(all);
    texts.push_back("Hoffmann fifty affluent Waffel AVATAR To. Ty, soft\xADhyphen \x84Zitat\x93 \x80 1\x96" "2");

    for (const int dpi : {72, 150, 300, 600, 1200}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(dpi);
        ByteAdvances advances;
        MeasurePrinterBytes(&printer, advances);
        const QFontMetrics metrics(PrinterFont(), &printer);
        EXPECT_EQ(advances[0xAD], advances['-']) << dpi << " dpi: the soft hyphen is measured as a hyphen";
        EXPECT_GT(advances['-'], 0);
        int wrong = 0;
        for (const auto& text : texts) {
            int64_t sum = 0;
            for (const char ch : text) sum += advances[static_cast<unsigned char>(ch)];
            const int whole = metrics.horizontalAdvance(PrintedText(text));
            if (AdvancePixels(sum) != whole && ++wrong <= 5)
                ADD_FAILURE() << dpi << " dpi: \"" << text << "\" measures " << whole << ", its bytes add up to "
                              << sum / 64.0;
        }
        EXPECT_EQ(wrong, 0) << dpi << " dpi, " << texts.size() << " texts";
    }
}

// Qt lays out a printed text with one glyph per character, each where the
// advances before it put it: no ligature joins "ff" or "fi", no kerning
// pulls a pair together, and the soft hyphen shows.
TEST(PrintFont, EveryCharacterIsItsOwnGlyphAtItsOwnAdvance) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    ByteAdvances advances;
    MeasurePrinterBytes(&printer, advances);
    for (const std::string text : {"Hoffmann", "fifty", "ffi ffl fl", "AVATAR To. Ty", "soft\xADhyphen"}) {
        QTextLayout layout(PrintedText(text), QFont(PrinterFont(), &printer), &printer);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        std::vector<double> xs;
        for (const QGlyphRun& run : layout.glyphRuns())
            for (const QPointF& p : run.positions()) xs.push_back(p.x());
        std::sort(xs.begin(), xs.end());
        ASSERT_EQ(xs.size(), text.size()) << text;
        int64_t sum = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            EXPECT_DOUBLE_EQ(xs[i], sum / 64.0) << text << ", glyph " << i;
            sum += advances[static_cast<unsigned char>(text[i])];
        }
    }
}

// The printed words read as typed, and each is as wide on the page as the
// advances of its bytes that the layout added up.
TEST(Print, WordsComeOutAsTypedAtTheMeasuredWidth) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    PdfPrinter printer(path);
    AddressList list;
    list.StoreEntry(list.AppendEmpty(), LigatureEntry(), SortState{});
    printer.Print(list);
    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Hoffmann,fifty,Waffelstra\xC3\x9F" "e 1,soft-hyphen,,,,")))
        << text.toStdString();

    QPrinter probe(QPrinter::HighResolution);
    probe.setOutputFormat(QPrinter::PdfFormat);
    ByteAdvances advances;
    MeasurePrinterBytes(&probe, advances);
    const QString boxes = ::Run("pdftotext", {"-bbox", path, "-"});
    // The line ends in a comma before each field after the postcode, all empty.
    const std::string emptyFields(FieldCount - 1 - FieldPLZ, ',');
    const struct { std::string bytes; QString word; } words[] = {
        {"Hoffmann,fifty,Waffelstra\xDF" "e", QString::fromUtf8("Hoffmann,fifty,Waffelstra\xC3\x9F" "e")},
        {"1,soft\xADhyphen" + emptyFields, QStringLiteral("1,soft-hyphen") + QString::fromStdString(emptyFields)},
    };
    for (const auto& w : words) {
        const auto m = QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\"[^>]*xMax=\"([\\d.]+)\"[^>]*>") +
                                          QRegularExpression::escape(w.word) + QStringLiteral("</word>"))
                           .match(boxes);
        ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
        int64_t sum = 0;
        for (const char ch : w.bytes) sum += advances[static_cast<unsigned char>(ch)];
        EXPECT_NEAR(m.captured(2).toDouble() - m.captured(1).toDouble(), sum / 64.0 * 72.0 / probe.resolution(), 0.01)
            << w.bytes;
    }
}

// The job's PDF is small: the font holds only the glyphs the job uses
// (a subset, named so), with a map back to the characters, and the streams
// are compressed; a strict checker finds nothing wrong with it. The
// entries are the benchmark's generated addresses: their own text, varied
// as real addresses are, compressed as well as zlib can (gzip -9) is
// 161 KB at 5,000 entries, so that job cannot take less.
TEST(Print, JobIsSmallAndSound) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    const struct {
        size_t entries;
        qint64 most;  // bytes
    } cases[] = {{1, 30 * 1024}, {5000, 250 * 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        const std::string csv = dir.filePath("in.csv").toStdString();
        ASSERT_TRUE(quorvel::bench::WriteAddressFile(csv, c.entries));
        AddressList list;
        LoadAddressFile(list, csv, SortState{}).Raise();
        list.StoreEntry(list.AppendEmpty(), LigatureEntry(), SortState{});
        PdfPrinter printer(path);
        printer.Print(list);
        EXPECT_LE(QFileInfo(path).size(), c.most);

        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        ASSERT_TRUE(check.waitForFinished(60000));
        const QString checked = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
        EXPECT_EQ(check.exitCode(), 0) << checked.toStdString();
        EXPECT_TRUE(checked.contains(QStringLiteral("No syntax or stream encoding errors found"))) << checked.toStdString();

        // name  type  encoding  emb sub uni  object ID
        const QString fonts = ::Run("pdffonts", {path});
        const auto m = QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+\\s+TrueType\\s+\\S+\\s+yes\\s+yes\\s+yes"),
                                          QRegularExpression::MultilineOption)
                           .match(fonts);
        EXPECT_TRUE(m.hasMatch()) << fonts.toStdString();

        // Every line reads back as it is in the list, in its order (a line
        // too long for the page continues on the next).
        std::string lines;
        for (size_t row = 0; row < list.Count(); ++row) {
            for (int i = 0; i < FieldCount; ++i) {
                if (i > 0) lines += ',';
                lines += list.Field(row, i);
            }
        }
        QString printed = PdfText(path);
        printed.remove(QLatin1Char('\n')).remove(QLatin1Char('\f'));
        EXPECT_TRUE(printed == PrintedText(lines)) << "the printed text differs from the list's";
    }
}

namespace {

// The real print system, or why there is none.
bool HaveCups(std::string& why) {
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("QUORVEL_PRINT_OUT")) {
        why = "no private CUPS server for the test run (CUPS_SERVER and QUORVEL_PRINT_OUT unset); "
              "scripts/test.sh starts one with scripts/cups-private.sh";
        return false;
    }
    return true;
}

QSet<QString> PdfFiles(const QString& folder) {
    const auto names = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

// Whether a PDF is written to its end: its last bytes hold the end mark.
// The cups-pdf queues write their PDF in place, so a file that is there may
// still be growing (another test's job, or ours where the print system
// could not be asked).
bool WholePdf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(5).startsWith("%PDF-")) return false;
    if (file.size() > 1024) file.seek(file.size() - 1024);
    return file.readAll().contains("%%EOF");
}

// A printed file as a whole PDF, or empty while it is not one yet: a queue
// with a PostScript driver that stores what it prints (the plain file
// form, which stores each job whole or not at all) gives PostScript, read
// through a PDF made of it. The test programs running side by side each
// look at every printed file, so each makes its PDF under a name of its
// own (its process id), and under that name only once it is whole: a
// shared name would hand one program another's half-written conversion.
QString Readable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    if (!file.read(2).startsWith("%!")) return WholePdf(path) ? path : QString();
    const QString pdf = path + QStringLiteral(".from-ps.%1").arg(QCoreApplication::applicationPid());
    if (!QFile::exists(pdf)) {
        const QString part = pdf + QStringLiteral(".part");
        QProcess convert;
        convert.start(QStringLiteral("ps2pdf"), {path, part});
        if (!convert.waitForFinished(120000) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0 ||
            !QFile::rename(part, pdf)) {
            QFile::remove(part);
            return QString();
        }
    }
    return WholePdf(pdf) ? pdf : QString();
}

// Whether the print system says the queue has no job left; not when it
// cannot be asked (a busy scheduler may refuse a client for a moment).
bool QueueDone(const QString& queue) {
    QProcess p;
    p.start(QStringLiteral("lpstat"), {"-o", queue});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
           p.readAllStandardOutput().trimmed().isEmpty();
}

// Waits until the queue has finished its jobs and a new, whole PDF holding
// the queue's name lies in the output folder; returns its path (as PDF).
// A loaded machine may take long over a job; the wait ends with the file.
QString WaitForOutput(const QString& folder, const QSet<QString>& before, const QString& queue) {
    const QDeadlineTimer deadline(100000);
    while (!deadline.hasExpired()) {
        if (QueueDone(queue)) {
            for (const QString& name : PdfFiles(folder) - before) {
                const QString path = Readable(QDir(folder).filePath(name));
                if (!path.isEmpty() && PdfText(path).contains(queue)) return path;
            }
        }
        QThread::msleep(100);
    }
    return QString();
}

// Lines a page takes on a printer that prints `paper` at `dpi` inside
// `margins` (points): floor(H / h) - 1, h = c + 2, the font sized for that
// resolution.
int LinesPerPage(const QPageSize& paper, QPageLayout::Orientation orientation, int dpi,
                 const QMarginsF& margins = QMarginsF()) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(dpi);
    pdf.setPageLayout(QPageLayout(paper, orientation, margins, QPageLayout::Point));
    return LinesPerPage(pdf);
}

QSizeF PdfPageSize(const QString& path) {
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(Run("pdfinfo", {path}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString PdfPageText(const QString& path, int page) {
    return Run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), path, "-"});
}

// Prints one line more than a page of `queue` takes, through a printer
// chosen as the default of the moment, and checks the sheet is `paper` and
// the last line alone on page 2: floor(H / h) - 1 lines a page, with H the
// printable height of that paper and orientation inside `margins`
// (points) at `dpi`. The words come out as typed after the queue's own
// conversion.
void ExpectPrintedOn(const QString& queue, const QPageSize& paper, QPageLayout::Orientation orientation, int dpi,
                     const QMarginsF& margins = QMarginsF()) {
    // The queue is the default destination of this process while it prints.
    qputenv("LPDEST", queue.toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("LPDEST"); });
    ASSERT_EQ(Run("lpstat", {"-d"}).trimmed(), QStringLiteral("system default destination: ") + queue)
        << "the private CUPS server has another default printer";
    const int perPage = LinesPerPage(paper, orientation, dpi, margins);
    ASSERT_GT(perPage, 10);

    // One line more than a page takes: the last one alone on page 2.
    AddressList list;
    AddressEntry words = LigatureEntry();
    words.Email = queue.toStdString();  // tells this job's file from others
    list.StoreEntry(list.AppendEmpty(), words, SortState{});
    Fill(list, perPage);
    const QString out = qEnvironmentVariable("QUORVEL_PRINT_OUT");
    const QSet<QString> before = PdfFiles(out);
    AddressPrinter printer;
    printer.Print(list);

    const QString pdf = WaitForOutput(out, before, queue);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF came out in " << out.toStdString() << "; the print system's logs are in "
                                << QDir(out).filePath("../log").toStdString();
    // The sheet is the paper; a queue that prints on a real printer
    // turns landscape pages to feed it (the lines a page holds tell the
    // orientation).
    const QSizeF points = paper.size(QPageSize::Point);
    QSizeF printed = PdfPageSize(pdf);
    if (printed.width() > printed.height()) printed.transpose();
    EXPECT_NEAR(printed.width(), points.width(), 1.5);
    EXPECT_NEAR(printed.height(), points.height(), 1.5);
    EXPECT_EQ(PdfPages(pdf), 2) << perPage << " lines a page";
    const QString first = PdfPageText(pdf, 1), second = PdfPageText(pdf, 2);
    const auto name = [](int i) { return QStringLiteral("Name%1,Erika,").arg(i, 4, 10, QLatin1Char('0')); };
    EXPECT_TRUE(first.contains(QString::fromUtf8("Hoffmann,fifty,Waffelstra\xC3\x9F" "e 1,soft-hyphen,,,,")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QString::fromUtf8("Name0000,Erika,Stra\xC3\x9F" "e 1,12345 Musterstadt,,,24.12.80,")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(name(perPage - 2))) << perPage << " lines a page";
    EXPECT_FALSE(first.contains(name(perPage - 1))) << perPage << " lines a page";
    EXPECT_TRUE(second.contains(name(perPage - 1))) << second.toStdString();
}

}  // namespace

// The private print server's queues (scripts/cups-private.sh): the default
// one has A4 at 300 dpi as its defaults, another US Letter at 150 dpi, a
// third A4 landscape at 300 dpi, and all print the whole sheet. The first print of a run takes the paper and
// resolution the print system gives for the printer, and the lines a page
// holds follow from them; the words come out as typed after the queue's
// own conversion.
TEST(PrintCups, PaperAndResolutionAreThePrintersDefaults) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    const struct {
        const char* queueVariable;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        int dpi;
    } cases[] = {
        {"QUORVEL_PRINT_QUEUE", QPageSize::A4, QPageLayout::Portrait, 300},
        {"QUORVEL_PRINT_LETTER_QUEUE", QPageSize::Letter, QPageLayout::Portrait, 150},
        {"QUORVEL_PRINT_LANDSCAPE_QUEUE", QPageSize::A4, QPageLayout::Landscape, 300},
    };
    for (const auto& c : cases) {
        const QString queue = qEnvironmentVariable(c.queueVariable);
        SCOPED_TRACE(queue.toStdString());
        ASSERT_FALSE(queue.isEmpty()) << c.queueVariable << " is not set";
        ExpectPrintedOn(queue, QPageSize(c.paper), c.orientation, c.dpi);
    }
}

namespace {

// A queue of the private print server made for one test on the sample
// PostScript driver (printable area 12 points inside every edge, US Letter
// its own default), printing where the server's other queues print;
// removed again at the end.
class PostScriptQueue {
public:
    explicit PostScriptQueue(const QString& name, const QStringList& options = {}) : name_(name) {
        const QString device = Run("lpstat", {"-v", qEnvironmentVariable("QUORVEL_PRINT_QUEUE")})
                                   .section(QStringLiteral(": "), 1)
                                   .trimmed();
        Lpadmin(QStringList{"-p", name, "-E", "-v", device, "-m", "drv:///sample.drv/generic.ppd", "-o",
                            "pdftops-renderer-default=pdftocairo", "-o", "printer-resolution-default=300dpi"} +
                options);
    }
    ~PostScriptQueue() { Run("lpadmin", {"-x", name_}); }
    const QString& Name() const { return name_; }
    // Changes the queue as an administrator would.
    void Lpadmin(const QStringList& args) const {
        QProcess p;
        p.start(QStringLiteral("lpadmin"), args.startsWith(QStringLiteral("-p")) ? args : QStringList{"-p", name_} + args);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

private:
    QString name_;
};

// The sample driver's printable area: 12 points inside every edge.
const QMarginsF SampleMargins(12, 12, 12, 12);

}  // namespace

// The paper is the queue's own, however the queue came to it: made with
// it, changed to it later by its media or its PageSize, its driver's own
// default, turned to landscape; and the printable area is the driver's for
// that paper.
TEST(PrintCups, PaperIsTheQueuesOwnHoweverItWasSet) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    const struct {
        const char* name;
        QStringList made;     // lpadmin options when the queue is made
        QStringList changed;  // lpadmin options given afterwards
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        int dpi;
    } cases[] = {
        {"Quorvel-Made-A4", {"-o", "media=A4"}, {}, QPageSize::A4, QPageLayout::Portrait, 300},
        {"Quorvel-Changed-A4", {}, {"-o", "media=A4"}, QPageSize::A4, QPageLayout::Portrait, 300},
        {"Quorvel-Changed-Letter", {"-o", "media=A4"}, {"-o", "PageSize=Letter", "-o", "printer-resolution-default=150dpi"},
         QPageSize::Letter, QPageLayout::Portrait, 150},
        {"Quorvel-Driver-Letter", {}, {}, QPageSize::Letter, QPageLayout::Portrait, 300},
        {"Quorvel-Made-Landscape", {"-o", "media=A4", "-o", "orientation-requested-default=4"}, {}, QPageSize::A4,
         QPageLayout::Landscape, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PostScriptQueue queue(QString::fromLatin1(c.name), c.made);
        if (!c.changed.isEmpty()) queue.Lpadmin(c.changed);
        ExpectPrintedOn(queue.Name(), QPageSize(c.paper), c.orientation, c.dpi, SampleMargins);
    }
}

namespace {

// The sample PostScript driver the fresh servers' queues are made on.
const QString SampleDriver = QStringLiteral("drv:///sample.drv/generic.ppd");

// Runs the test `test` of this program on `server`, with `variable` set to
// `value`; it must pass.
void RunOn(const printtest::OwnPrintServer& server, const char* test, const QString& variable, const QString& value) {
    QProcessEnvironment env = server.Environment();
    env.insert(variable, value);
    ExpectPassesInChild(QLatin1String(test), env);
}

}  // namespace

// A scheduler's state right after it starts does not change the paper: a
// print server of the test's own is started, a queue made A4 at once, and
// a run of this test program prints there.
TEST(PrintCups, PaperRightAfterTheSchedulerStarts) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    if (qEnvironmentVariableIsSet("QUORVEL_FRESH_QUEUE")) {
        // The run on the fresh server.
        ExpectPrintedOn(qEnvironmentVariable("QUORVEL_FRESH_QUEUE"), QPageSize(QPageSize::A4), QPageLayout::Portrait,
                        300, SampleMargins);
        return;
    }
    printtest::OwnPrintServer server{QString()};
    ASSERT_TRUE(server.error.isEmpty()) << server.error.toStdString();
    server.MakeQueue(QStringLiteral("Quorvel-Fresh-A4"), SampleDriver,
                     {"-o", "media=A4", "-o", "printer-resolution-default=300dpi"});
    RunOn(server, "PrintCups.PaperRightAfterTheSchedulerStarts", QStringLiteral("QUORVEL_FRESH_QUEUE"),
          QStringLiteral("Quorvel-Fresh-A4"));
}

// The print server gone while the job is handed over: the job ends with
// the message and the reason, instead of being produced into nothing.
TEST(PrintCups, ServerGoneInTheMiddleIsSaid) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    if (qEnvironmentVariableIsSet("QUORVEL_GONE_QUEUE")) {
        // The run on the fresh server, which it stops at the first turn of
        // events during the job.
        qputenv("LPDEST", qgetenv("QUORVEL_GONE_QUEUE"));
        AddressList list;
        Fill(list, 5000);
        AddressPrinter printer;
        bool stopped = false;
        QTimer::singleShot(0, [&] {
            // This run has the server's folder in its environment.
            QProcess stop;
            stop.start(QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/cups-private.sh"), {QStringLiteral("halt")});
            stop.waitForFinished(60000);
            stopped = true;
        });
        const std::string message = MessageOf(printer, list);
        EXPECT_TRUE(stopped);
        const std::string prefix = "Der Drucker hat den Druckauftrag abgelehnt: ";
        EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
        EXPECT_GT(message.size(), prefix.size() + 3) << message;
        EXPECT_FALSE(printer.Busy());
        return;
    }
    printtest::OwnPrintServer server{QString()};
    ASSERT_TRUE(server.error.isEmpty()) << server.error.toStdString();
    server.MakeQueue(QStringLiteral("Quorvel-Gone"), SampleDriver, {"-o", "media=A4"});
    RunOn(server, "PrintCups.ServerGoneInTheMiddleIsSaid", QStringLiteral("QUORVEL_GONE_QUEUE"),
          QStringLiteral("Quorvel-Gone"));
}

// The user's own choice for a destination (lpoptions) comes before the
// queue's default. The choice is written into a folder of the test's own,
// and read by a run of this test program that takes it as its home and its
// print settings folder, so the machine's settings stay untouched.
TEST(PrintCups, UsersPaperComesBeforeTheQueues) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    if (qEnvironmentVariableIsSet("QUORVEL_USER_OPTIONS_QUEUE")) {
        // The run that reads the user's choice.
        ExpectPrintedOn(qEnvironmentVariable("QUORVEL_USER_OPTIONS_QUEUE"), QPageSize(QPageSize::Letter),
                        QPageLayout::Portrait, 300, SampleMargins);
        return;
    }
    PostScriptQueue queue(QStringLiteral("Quorvel-User-Letter"), {"-o", "media=A4"});
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("CUPS_SERVERROOT"), home.path());  // where root's choices go
    QProcess options;
    options.setProcessEnvironment(env);
    options.start(QStringLiteral("lpoptions"), {"-p", queue.Name(), "-o", "media=na_letter_8.5x11in"});
    ASSERT_TRUE(options.waitForFinished(60000));
    ASSERT_EQ(options.exitCode(), 0) << options.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("lpoptions"))) ||
                QFile::exists(home.filePath(QStringLiteral(".cups/lpoptions"))));

    env.insert(QStringLiteral("QUORVEL_USER_OPTIONS_QUEUE"), queue.Name());
    ExpectPassesInChild(QStringLiteral("PrintCups.UsersPaperComesBeforeTheQueues"), env);
}

// A queue that does not accept jobs refuses the job: the message says so
// with the print system's reason, and the printer stays chosen for the
// run, so the next print goes there once the queue takes jobs again.
TEST(PrintCups, RefusedJobIsSaidAndThePrinterStaysChosen) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    PostScriptQueue queue(QStringLiteral("Quorvel-Refusing"), {"-o", "media=A4"});
    ASSERT_EQ(::Run("cupsreject", {queue.Name()}), QString());

    class CountingPrinter : public AddressPrinter {
    public:
        mutable int finds = 0;

    protected:
        QString FindDefaultPrinter() const override {
            ++finds;
            return AddressPrinter::FindDefaultPrinter();
        }
    } printer;
    AddressList list;
    Fill(list, 3);
    AddressEntry tag;
    tag.Name = queue.Name().toStdString();
    list.StoreEntry(list.AppendEmpty(), tag, SortState{});
    qputenv("LPDEST", queue.Name().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("LPDEST"); });
    const std::string message = MessageOf(printer, list);
    const std::string prefix = "Der Drucker hat den Druckauftrag abgelehnt: ";
    ASSERT_EQ(message.substr(0, prefix.size()), prefix) << message;
    EXPECT_GT(message.size(), prefix.size() + 3) << "the print system's reason: " << message;
    EXPECT_FALSE(printer.Busy());
    EXPECT_EQ(::Run("lpstat", {"-o", queue.Name()}).trimmed(), QString()) << "no job is left behind";

    // The next print goes to the same printer, even with another default.
    ::Run("cupsaccept", {queue.Name()});
    qputenv("LPDEST", qEnvironmentVariable("QUORVEL_PRINT_QUEUE").toUtf8());
    const QString out = qEnvironmentVariable("QUORVEL_PRINT_OUT");
    const QSet<QString> before = PdfFiles(out);
    EXPECT_EQ(MessageOf(printer, list), "(printed)");
    EXPECT_EQ(printer.finds, 1);
    const QString pdf = WaitForOutput(out, before, queue.Name());
    ASSERT_FALSE(pdf.isEmpty()) << "the second print did not come out on " << queue.Name().toStdString();
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Name0002,Erika,")));
}

// A default destination that is not among the installed printers counts
// as no default printer.
TEST(PrintCups, DefaultThatIsNotInstalledIsNoDefault) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    qputenv("LPDEST", "Quorvel-Not-Installed");
    AddressPrinter printer;
    AddressList list;
    const std::string first = MessageOf(printer, list);
    const std::string second = MessageOf(printer, list);
    qunsetenv("LPDEST");
    EXPECT_EQ(first, NoDefault);
    EXPECT_EQ(second, NoDefault);
}

// The refused job through the window: the error box gives the print
// system's reason, and the list, its order and the unsaved changes stay as
// they were.
using PrintWindow = windowtest::MainWindowHarness;

TEST_F(PrintWindow, RefusedJobIsSaidAndNothingElseChanges) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    PostScriptQueue queue(QStringLiteral("Quorvel-Refusing-Window"), {"-o", "media=A4"});
    ASSERT_EQ(::Run("cupsreject", {queue.Name()}), QString());
    qputenv("LPDEST", queue.Name().toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("LPDEST"); });

    windowtest::WriteBytes(Path("start.csv"), windowtest::ManyRows(30));
    OpenAndChange(Path("start.csv"));
    ClickHeader(1);
    const QStringList shown = Column(0);
    form_->SetPrinter(std::make_unique<AddressPrinter>());
    const QString text = QString::fromStdString(ErrorOf("FilePrintCmd"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Der Drucker hat den Druckauftrag abgelehnt: "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << text.toStdString();
    EXPECT_EQ(Column(0), shown);
    EXPECT_TRUE(Doc().Modified);
    EXPECT_EQ(Doc().SortColumn, 1);
    EXPECT_EQ(::Run("lpstat", {"-o", queue.Name()}).trimmed(), QString()) << "no job is left behind";
}
