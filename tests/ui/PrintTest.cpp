// The Print command on Qt's printing: into PDF files through a seam, and
// through the real print system when the test run provides a CUPS server
// (scripts/cups-private.sh, started by scripts/test.sh).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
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

#include "AddressGenerator.h"
#include "AddressList.h"
#include "Errors.h"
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
    const struct { std::string bytes; QString word; } words[] = {
        {"Hoffmann,fifty,Waffelstra\xDF" "e", QString::fromUtf8("Hoffmann,fifty,Waffelstra\xC3\x9F" "e")},
        {"1,soft\xADhyphen,,,,", QStringLiteral("1,soft-hyphen,,,,")},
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

// Waits until the queue has finished its jobs and a new PDF holding the
// queue's name lies in the output folder; returns its path.
QString WaitForOutput(const QString& folder, const QSet<QString>& before, const QString& queue) {
    for (int i = 0; i < 900; ++i) {
        if (Run("lpstat", {"-o", queue}).trimmed().isEmpty()) {
            for (const QString& name : PdfFiles(folder) - before) {
                const QString path = QDir(folder).filePath(name);
                if (PdfText(path).contains(queue)) return path;
            }
        }
        QThread::msleep(100);
    }
    return QString();
}

// Lines a page takes on a printer that prints the whole sheet of `paper`
// at `dpi`: floor(H / h) - 1, h = c + 2, the font sized for that resolution.
int LinesPerPage(const QPageSize& paper, QPageLayout::Orientation orientation, int dpi) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(dpi);
    pdf.setPageLayout(QPageLayout(paper, orientation, QMarginsF()));
    return LinesPerPage(pdf);
}

QSizeF PdfPageSize(const QString& path) {
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(Run("pdfinfo", {path}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString PdfPageText(const QString& path, int page) {
    return Run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), path, "-"});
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
        // The queue is the default destination of this process, for this
        // case only, however it ends.
        qputenv("LPDEST", queue.toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("LPDEST"); });
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        ASSERT_FALSE(info.isNull()) << "the private CUPS server has no default printer";
        ASSERT_EQ(info.printerName(), queue);
        const QPageSize paper(c.paper);
        const int perPage = LinesPerPage(paper, c.orientation, c.dpi);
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
