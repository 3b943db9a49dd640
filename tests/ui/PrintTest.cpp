// The Print command on Qt's printing: into PDF files through a seam, and
// through the real print system when the test run provides a CUPS server
// (scripts/cups-private.sh, started by scripts/test.sh).
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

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
int LinesPerPage(QPrinter& printer) {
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

// Waits until the queue has finished its jobs and a new PDF lies in the
// output folder; returns its path.
QString WaitForOutput(const QString& folder, const QSet<QString>& before) {
    const QString queue = qEnvironmentVariable("QUORVEL_PRINT_QUEUE");
    for (int i = 0; i < 900; ++i) {
        const QSet<QString> now = PdfFiles(folder) - before;
        if (!now.isEmpty() && Run("lpstat", {"-o", queue}).trimmed().isEmpty())
            return QDir(folder).filePath(*now.begin());
        QThread::msleep(100);
    }
    return QString();
}

}  // namespace

TEST(PrintCups, ListLongerThanAPageOnTheDefaultPrinter) {
    std::string why;
    if (!HaveCups(why)) GTEST_SKIP() << why;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    ASSERT_FALSE(info.isNull()) << "the private CUPS server has no default printer; is PRINTER, LPDEST or "
                                   "~/.cups/lpoptions naming another destination?";
    ASSERT_EQ(info.printerName(), qEnvironmentVariable("QUORVEL_PRINT_QUEUE"));
    QPrinter probe(info, QPrinter::HighResolution);
    const int perPage = LinesPerPage(probe);
    ASSERT_GT(perPage, 10);

    const QString out = qEnvironmentVariable("QUORVEL_PRINT_OUT");
    const QSet<QString> before = PdfFiles(out);
    AddressList list;
    Fill(list, perPage + perPage / 2);
    AddressPrinter printer;
    printer.Print(list);

    const QString pdf = WaitForOutput(out, before);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF came out in " << out.toStdString() << "; the print system's logs are in "
                                << QDir(out).filePath("../log").toStdString();
    EXPECT_EQ(PdfPages(pdf), 2) << perPage << " lines a page";
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Name0000,Erika,Stra\xC3\x9F" "e 1,12345 Musterstadt,,,24.12.80,")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Name%1,Erika,").arg(list.Count() - 1, 4, 10, QLatin1Char('0'))));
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
