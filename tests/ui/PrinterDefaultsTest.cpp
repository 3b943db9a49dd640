// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The printer's defaults (paper, printable area, orientation, resolution)
// worked out from what a destination tells: first from printers of the
// test's own, each telling one thing, then from queues of the private
// print server (scripts/cups-private.sh) in each of its two forms.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChildTest.h"
#include "OwnPrintServer.h"
#include "PrinterDefaults.h"

using namespace quorvel;

namespace {

// Hundredths of a millimetre, as CUPS gives sizes.
constexpr int A4Width = 21000, A4Length = 29700;
constexpr int LetterWidth = 21590, LetterLength = 27940;

cups_size_t Size(int width, int length, int left = 0, int top = 0, int right = 0, int bottom = 0) {
    cups_size_t size{};
    size.width = width;
    size.length = length;
    size.left = left;
    size.top = top;
    size.right = right;
    size.bottom = bottom;
    return size;
}

// A printer's own default attributes, as the print server sends them.
using Attributes = std::function<void(ipp_t*)>;

Attributes Keyword(const char* name, const char* value) {
    return [=](ipp_t* ipp) { ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, name, nullptr, value); };
}

Attributes Enum(const char* name, int value) {
    return [=](ipp_t* ipp) { ippAddInteger(ipp, IPP_TAG_PRINTER, IPP_TAG_ENUM, name, value); };
}

Attributes Resolution(const char* name, int dots, ipp_res_t units) {
    return [=](ipp_t* ipp) { ippAddResolution(ipp, IPP_TAG_PRINTER, name, units, dots, dots); };
}

// A media collection with its size and margins (hundredths of a millimetre).
Attributes MediaCol(const char* name, const cups_size_t& s) {
    return [=](ipp_t* ipp) {
        ipp_t* dimensions = ippNew();
        ippAddInteger(dimensions, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", s.width);
        ippAddInteger(dimensions, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", s.length);
        ipp_t* media = ippNew();
        ippAddCollection(media, IPP_TAG_ZERO, "media-size", dimensions);
        ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-left-margin", s.left);
        ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-right-margin", s.right);
        ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-top-margin", s.top);
        ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-bottom-margin", s.bottom);
        ippAddCollection(ipp, IPP_TAG_PRINTER, name, media);
        ippDelete(media);
        ippDelete(dimensions);
    };
}

// A printer of the test's own: its options, its default attributes
// ("media-default" answers PrinterDefault("media")), the papers it
// describes by PWG name, and what the print library would choose.
class TestDestination : public DestinationFacts {
public:
    TestDestination(std::map<std::string, std::string> options, const std::vector<Attributes>& attributes,
                    std::map<std::string, cups_size_t> described, std::optional<cups_size_t> library)
        : options_(std::move(options)), described_(std::move(described)), library_(library) {
        for (const Attributes& add : attributes) add(defaults_);
    }
    ~TestDestination() override { ippDelete(defaults_); }
    TestDestination(const TestDestination&) = delete;
    TestDestination& operator=(const TestDestination&) = delete;

    const char* Option(const char* key) const override {
        const auto it = options_.find(key);
        return it == options_.end() ? nullptr : it->second.c_str();
    }
    ipp_attribute_t* PrinterDefault(const char* key) const override {
        return ippFindAttribute(defaults_, (std::string(key) + "-default").c_str(), IPP_TAG_ZERO);
    }
    bool DescribedPaper(const char* pwgName, cups_size_t& size) const override {
        const auto it = described_.find(pwgName);
        if (it == described_.end()) return false;
        size = it->second;
        return true;
    }
    bool LibraryPaper(cups_size_t& size) const override {
        if (!library_) return false;
        size = *library_;
        return true;
    }

private:
    std::map<std::string, std::string> options_;
    ipp_t* defaults_ = ippNew();
    std::map<std::string, cups_size_t> described_;
    std::optional<cups_size_t> library_;
};

const char* const A4 = "iso_a4_210x297mm";
const char* const Letter = "na_letter_8.5x11in";

// The library's own choice where a printer has US Letter: what it answers
// for many a queue whatever the queue's default.
const cups_size_t LibraryLetter = Size(LetterWidth, LetterLength, 635, 635, 635, 635);

void ExpectDefaults(const PrinterDefaults& got, std::optional<QPageSize::PageSizeId> paper, const QMarginsF& margins,
                    QPageLayout::Orientation orientation, int resolution) {
    if (paper) {
        EXPECT_TRUE(got.paper.isValid());
        EXPECT_EQ(got.paper.id(), *paper) << got.paper.name().toStdString() << " "
                                         << got.paper.size(QPageSize::Millimeter).width() << " x "
                                         << got.paper.size(QPageSize::Millimeter).height() << " mm";
    } else {
        EXPECT_FALSE(got.paper.isValid()) << got.paper.name().toStdString();
    }
    EXPECT_NEAR(got.margins.left(), margins.left(), 0.005);
    EXPECT_NEAR(got.margins.top(), margins.top(), 0.005);
    EXPECT_NEAR(got.margins.right(), margins.right(), 0.005);
    EXPECT_NEAR(got.margins.bottom(), margins.bottom(), 0.005);
    EXPECT_EQ(got.orientation, orientation);
    EXPECT_EQ(got.resolution, resolution);
}

}  // namespace

// Each printer tells one thing (or two that compete), and the defaults
// take what it tells by the rules: the user's options first, then the
// printer's named default paper, then one it names only by its size; the
// printable area from the printer's description of that very paper, else
// from the default collection; the library's own paper only where nothing
// names one.
TEST(PrinterDefaults, TakenFromWhatThePrinterTells) {
    using O = QPageLayout::Orientation;
    const struct {
        const char* what;
        std::map<std::string, std::string> options;
        std::vector<Attributes> attributes;
        std::map<std::string, cups_size_t> described;
        std::optional<cups_size_t> library;
        std::optional<QPageSize::PageSizeId> paper;
        QMarginsF margins;  // millimetres
        O orientation;
        int resolution;
    } cases[] = {
        {"the user's media, described by the printer",
         {{"media", A4}}, {Keyword("media-default", Letter)}, {{A4, Size(A4Width, A4Length, 423, 423, 423, 423)}},
         LibraryLetter, QPageSize::A4, QMarginsF(4.23, 4.23, 4.23, 4.23), O::Portrait, 0},
        {"the user's PageSize, a list's first paper",
         {{"PageSize", "Tray1,A4,Letter"}}, {}, {}, LibraryLetter, QPageSize::A4, QMarginsF(), O::Portrait, 0},
        {"the queue's described paper is not overridden by the library's",
         {}, {Keyword("media-default", A4)}, {{A4, Size(A4Width, A4Length, 300, 400, 500, 600)}}, LibraryLetter,
         QPageSize::A4, QMarginsF(3, 4, 5, 6), O::Portrait, 0},
        {"an undescribed paper keeps its width and length",
         {}, {Keyword("media-default", A4)}, {}, LibraryLetter, QPageSize::A4, QMarginsF(), O::Portrait, 0},
        {"a described paper of another size is not taken",
         {{"media", A4}}, {}, {{A4, Size(LetterWidth, LetterLength, 635, 635, 635, 635)}}, LibraryLetter,
         QPageSize::A4, QMarginsF(), O::Portrait, 0},
        {"the media-col default alone: its size and every margin",
         {}, {MediaCol("media-col-default", Size(A4Width, A4Length, 300, 500, 700, 900))}, {}, LibraryLetter,
         QPageSize::A4, QMarginsF(3, 5, 7, 9), O::Portrait, 0},
        {"the media-col default's paper as the printer describes it",
         {}, {MediaCol("media-col-default", Size(A4Width, A4Length, 300, 500, 700, 900))},
         {{A4, Size(A4Width, A4Length, 100, 200, 300, 400)}}, LibraryLetter, QPageSize::A4, QMarginsF(1, 2, 3, 4),
         O::Portrait, 0},
        {"no default paper: the library's",
         {}, {}, {}, LibraryLetter, QPageSize::Letter, QMarginsF(6.35, 6.35, 6.35, 6.35), O::Portrait, 0},
        {"no paper at all", {}, {}, {}, std::nullopt, std::nullopt, QMarginsF(), O::Portrait, 0},
        {"the orientation only as an IPP attribute",
         {}, {Keyword("media-default", A4), Enum("orientation-requested-default", 4)}, {}, std::nullopt,
         QPageSize::A4, QMarginsF(), O::Landscape, 0},
        {"reverse landscape as an IPP attribute",
         {}, {Enum("orientation-requested-default", 5)}, {}, std::nullopt, std::nullopt, QMarginsF(), O::Landscape, 0},
        {"reverse portrait as an IPP attribute",
         {}, {Enum("orientation-requested-default", 6)}, {}, std::nullopt, std::nullopt, QMarginsF(), O::Portrait, 0},
        {"the user's orientation before the printer's",
         {{"orientation-requested", "3"}}, {Enum("orientation-requested-default", 4)}, {}, std::nullopt,
         std::nullopt, QMarginsF(), O::Portrait, 0},
        {"the user's landscape option", {{"landscape", ""}}, {}, {}, std::nullopt, std::nullopt, QMarginsF(),
         O::Landscape, 0},
        {"the user's resolution before the printer's",
         {{"printer-resolution", "600x300dpi"}}, {Resolution("printer-resolution-default", 150, IPP_RES_PER_INCH)},
         {}, std::nullopt, std::nullopt, QMarginsF(), O::Portrait, 300},
        {"a PPD's resolution in dots per centimetre", {{"Resolution", "118dpcm"}}, {}, {}, std::nullopt,
         std::nullopt, QMarginsF(), O::Portrait, 300},
        {"the printer's resolution as an IPP attribute",
         {}, {Resolution("printer-resolution-default", 59, IPP_RES_PER_CM)}, {}, std::nullopt, std::nullopt,
         QMarginsF(), O::Portrait, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TestDestination printer(c.options, c.attributes, c.described, c.library);
        ExpectDefaults(DefaultsOf(printer), c.paper, c.margins, c.orientation, c.resolution);
    }
}

namespace {

// Queues made with lpadmin on the print server the environment names, and
// the defaults the program takes for each: a PostScript driver's paper,
// printable area (12 points inside every edge), orientation and
// resolution, and a queue without a driver that has only the server's own
// default attributes; then the server's default queue.
void ExpectQueuesDefaults() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    using O = QPageLayout::Orientation;
    const double points12 = 12 * 25.4 / 72;
    const struct {
        const char* name;
        const char* driver;
        QStringList options;
        QPageSize::PageSizeId paper;
        QMarginsF margins;
        O orientation;
        int resolution;
    } cases[] = {
        {"Quorvel-Defaults-Driver", "drv:///sample.drv/generic.ppd",
         {"-o", "media=A4", "-o", "orientation-requested-default=4", "-o", "printer-resolution-default=300dpi"},
         QPageSize::A4, QMarginsF(points12, points12, points12, points12), O::Landscape, 300},
        {"Quorvel-Defaults-Driver-Letter", "drv:///sample.drv/generic.ppd",
         {"-o", "PageSize=Letter", "-o", "printer-resolution-default=150dpi"}, QPageSize::Letter,
         QMarginsF(points12, points12, points12, points12), O::Portrait, 150},
        {"Quorvel-Defaults-Plain", "",
         {"-o", "media-default=na_letter_8.5x11in", "-o", "orientation-requested-default=5", "-o",
          "printer-resolution-default=150dpi"},
         QPageSize::Letter, QMarginsF(), O::Landscape, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        printtest::MakeQueue(env, name, QString::fromLatin1(c.driver), c.options);
        ExpectDefaults(CupsDefaults(name), c.paper, c.margins, c.orientation, c.resolution);
        printtest::PrintClient(env, QStringLiteral("lpadmin"), {"-x", name});
    }
    SCOPED_TRACE("the server's default queue");
    const PrinterDefaults server = CupsDefaults(qEnvironmentVariable("QUORVEL_PRINT_QUEUE"));
    EXPECT_EQ(server.paper.id(), QPageSize::A4);
    EXPECT_EQ(server.orientation, O::Portrait);
    EXPECT_EQ(server.resolution, 300);
}

}  // namespace

// The same rules on a real print server, in each of its two forms: the
// test run's own (cups-pdf as root, the plain file form otherwise), and
// as root a server of this test's own in the file form.
TEST(PrinterDefaultsCups, QueuesOfEachFormOfTheServer) {
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("QUORVEL_PRINT_OUT"))
        GTEST_SKIP() << "no private CUPS server for the test run (scripts/cups-private.sh)";
    const QString form = qEnvironmentVariable("QUORVEL_PRINT_FORM");
    SCOPED_TRACE(form.toStdString());
    ExpectQueuesDefaults();
    if (qEnvironmentVariableIsSet("QUORVEL_DEFAULTS_CHILD") || form == QStringLiteral("file")) {
        if (!qEnvironmentVariableIsSet("QUORVEL_DEFAULTS_CHILD"))
            std::cout << "[ note ] the cups-pdf form needs root; only the file form ran\n";
        return;
    }
    printtest::OwnPrintServer file(QStringLiteral("file"));
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    ASSERT_EQ(file.Form(), QStringLiteral("file"));
    QProcessEnvironment env = file.Environment();
    env.insert(QStringLiteral("QUORVEL_DEFAULTS_CHILD"), QStringLiteral("1"));
    ExpectPassesInChild(QStringLiteral("PrinterDefaultsCups.QueuesOfEachFormOfTheServer"), env);
}
