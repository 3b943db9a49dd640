// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing the address list on the system's default printer, without a
// dialog: the lines a saved file would hold, laid out page after page.
#include <QFont>
#include <QString>
#include <memory>

#include "Errors.h"
#include "PrintLayout.h"
#include "SystemCalls.h"

class QPaintDevice;
class QPrinter;

namespace quorvel {

class AddressList;

// The print system refused a job while it was handed over; the message
// carries its reason. The printer chosen for the run stays chosen.
class EPrintRefused : public EPrinterError {
public:
    using EPrinterError::EPrinterError;
};

// "MS Sans Serif" 8 pt, or a sans-serif 8 pt where that font is missing.
// Drawn on a printer, its pixel size follows the printer's resolution.
// Every character is its own glyph with its own advance: no kerning, no
// ligatures, no shaping.
QFont PrinterFont();

// The characters a printed line shows for Windows-1252 bytes: each byte
// its character, and the soft hyphen (0xAD) a visible hyphen, drawn and
// measured as one.
QString PrintedText(std::string_view bytes);

// The advance of each byte in the printer font on `device` (a printer, at
// its resolution), as the printed line shows it.
void MeasurePrinterBytes(const QPaintDevice* device, ByteAdvances& advances);

class JobOutput;
class PdfDocument;

// One print job on the printer a QPrinter stands for, with its paper,
// printable area and resolution: the pages are written as PDF, each
// character in the printer font at the advance the layout measured, and
// handed to the print system as they are made (or into the QPrinter's
// output file where it names one). While pages are produced, it lets the
// application handle waiting events now and then, so the windows keep
// repainting and answering. A job into a file writes it through `calls`,
// which must outlive the job; a write or close that fails raises
// EInOutError, as a save's does, and the file goes.
class PdfSurface : public PrintSurface {
public:
    explicit PdfSurface(QPrinter& printer, SystemCalls& calls = SystemCalls::Plain());
    // A job still open here was cut short by a failure: it is discarded.
    ~PdfSurface() override;

    // Throws EPrinterError when the output cannot be opened.
    void StartJob() override;
    void NewPage() override;
    void EndJob() override;
    void MeasureBytes(ByteAdvances& advances) override;
    void DrawText(int x, int y, std::string_view text) override;
    int CellHeight() override;
    int AverageCharWidth() override;
    int PageWidth() override;
    int PageHeight() override;

private:
    void LetEventsRun();

    QPrinter& printer_;
    SystemCalls& calls_;
    std::unique_ptr<JobOutput> output_;
    std::unique_ptr<PdfDocument> document_;
    ByteAdvances advances_{};
    int ascent_ = 0, cell_ = 0, average_ = 0;
    int drawsSinceEvents_ = 0;
};

// The Print command. The first print of a run chooses the system's default
// printer, with its default settings, and every later print of the run goes
// there, even when the system's default changes meanwhile.
class AddressPrinter {
public:
    AddressPrinter();
    virtual ~AddressPrinter();
    AddressPrinter(const AddressPrinter&) = delete;
    AddressPrinter& operator=(const AddressPrinter&) = delete;

    // Prints every entry of the list, in display order, one line each.
    // Throws EPrinterError when there is no default printer, when it cannot
    // be opened, or when a job of this printer is still being produced.
    // The list must not change until it returns (see Busy).
    void Print(const AddressList& list);

    // True while a job is being produced. Events run meanwhile, so commands
    // that change entries must wait until this is false again.
    bool Busy() const { return busy_; }

protected:
    // The name of the system's default printer; empty when there is none or
    // it is not among the installed printers.
    virtual QString FindDefaultPrinter() const;
    // A printer object for the named printer with the paper, orientation,
    // printable area and resolution the print system gives as its
    // defaults; null when it cannot be made.
    virtual std::unique_ptr<QPrinter> CreatePrinter(const QString& name) const;

private:
    std::unique_ptr<QPrinter> printer_;  // the printer chosen for the run
    bool busy_ = false;
};

}  // namespace quorvel
