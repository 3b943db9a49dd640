// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A tab in a printed field, on the real print surface (the PDF the job
// sends): the text after it starts at the tab stop, whatever came before
// it on the line, and nothing is drawn for the tab itself.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AddressList.h"
#include "PdfPrinter.h"
#include "../PrintTo.h"

namespace {

using namespace quorvel;

// The left and right edge, in points, of each word pdftotext finds.
std::vector<std::pair<double, double>> WordsNamed(const QString& pdf, const QString& word) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<std::pair<double, double>> found;
    const QRegularExpression re(QStringLiteral("xMin=\"([\\d.]+)\"[^>]*xMax=\"([\\d.]+)\"[^>]*>") +
                                QRegularExpression::escape(word) + QStringLiteral("</word>"));
    for (auto it = re.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        found.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return found;
}

}  // namespace

TEST(PrintTab, TextAfterATabStartsAtTheTabStopOnThePage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.pdf");
    windowtest::PdfPrinter printer(path);
    AddressList list;
    // Sorted by name. One row has a short text before its tab, one a longer
    // one still short of the first stop, and one (added last, sorted first)
    // starts with the tab.
    const char* const names[] = {"Ab\tZiel", "B", "Cdefg\tZiel"};
    for (const char* name : names) {
        AddressEntry e;
        e.Name = name;
        list.StoreEntry(list.AppendEmpty(), e, SortState{});
    }
    AddressEntry lead;
    lead.Name = "\tZiel";
    list.StoreEntry(list.AppendEmpty(), lead, SortState{});
    printer.Print(list);

    // A name alone: a comma follows it for each of the other fields.
    const auto targets = WordsNamed(path, QStringLiteral("Ziel") + QString(FieldCount - 1, QLatin1Char(',')));
    ASSERT_EQ(targets.size(), 3u);
    const auto ab = WordsNamed(path, QStringLiteral("Ab")), cdefg = WordsNamed(path, QStringLiteral("Cdefg"));
    ASSERT_EQ(ab.size(), 1u);
    ASSERT_EQ(cdefg.size(), 1u);
    // One stop for all three, well past the text before it.
    for (const auto& t : targets) EXPECT_NEAR(t.first, targets[0].first, 0.05);
    EXPECT_GT(targets[0].first, cdefg[0].second);
    EXPECT_LT(ab[0].second, targets[0].first);
}
