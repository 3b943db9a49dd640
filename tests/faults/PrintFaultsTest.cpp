// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Print with no printer to print on: the error box says why, and the list,
// its order and the unsaved changes stay as they were.
#include "MainWindowHarness.h"
#include "PdfPrinter.h"

namespace windowtest {
namespace {

using PrintFaults = MainWindowHarness;

TEST_F(PrintFaults, NoPrinterLeavesEverythingAsItWas) {
    WriteBytes(Path("start.csv"), ManyRows(30));
    OpenAndChange(Path("start.csv"));
    ClickHeader(1);
    const QStringList shown = Column(0);

    const struct {
        const char* what;
        bool hasDefault;
        bool canOpen;
        const char* message;
    } faults[] = {
        {"no default printer", false, true, "Zur Zeit ist kein Standarddrucker gewählt."},
        {"printer cannot be opened", true, false, "Ausgewählter Drucker ist ungültig."},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        auto printer = std::make_unique<PdfPrinter>(Path("out.pdf"));
        if (!f.hasDefault) printer->defaultName.clear();
        printer->canOpen = f.canOpen;
        const PdfPrinter& tried = *printer;
        form_->SetPrinter(std::move(printer));
        EXPECT_EQ(ErrorOf("FilePrintCmd"), f.message);
        EXPECT_EQ(Column(0), shown);
        EXPECT_TRUE(Doc().Modified);
        EXPECT_EQ(Doc().SortColumn, 1);
        EXPECT_EQ(tried.creates, f.hasDefault ? 1 : 0);  // a printer is set up only for a default
    }
}

}  // namespace
}  // namespace windowtest
