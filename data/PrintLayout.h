// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing plain text lines on the pages of a print job.
//
// The layout works in the printer's device pixels against a small drawing
// surface, so its rules run the same on a real printer and on a test fake.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "TextChannel.h"

namespace quorvel {

class AddressList;

// The advance of each of the 256 bytes in the printer font, in 64ths of a
// device pixel. The font is set to draw every character as its own glyph,
// without kerning or ligatures, so a text is exactly as wide as the sum of
// its bytes' advances, rounded to the nearest pixel (a half rounds up).
using ByteAdvances = std::array<int32_t, 256>;

// The width in device pixels of a sum of advances.
inline int AdvancePixels(int64_t sum) { return static_cast<int>((sum + 32) >> 6); }

// The pages of one print job, as the layout sees them. Texts are 8-bit
// (Windows-1252) bytes; positions and sizes are device pixels with the
// origin at the top-left corner of the printable area.
class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // Starts the job and its first page. May throw EPrinterError.
    virtual void StartJob() = 0;
    // Ends the current page and starts the next one.
    virtual void NewPage() = 0;
    // Ends the last page and the job.
    virtual void EndJob() = 0;

    // The advance of every byte in the printer font at the printer's
    // resolution (none is negative). Asked once per job, after StartJob.
    virtual void MeasureBytes(ByteAdvances& advances) = 0;
    // Draws a text with its top-left corner at (x, y).
    virtual void DrawText(int x, int y, std::string_view text) = 0;

    // The printer font's cell height (internal leading included) and
    // average character width.
    virtual int CellHeight() = 0;
    virtual int AverageCharWidth() = 0;
    // The printable area.
    virtual int PageWidth() = 0;
    virtual int PageHeight() = 0;
};

// A text channel, open for writing only, that lays its characters out on a
// print job: runs of ordinary characters drawn left to right and cut at the
// right edge between two characters; LF starts a new line, CR only ends the
// current run, FF starts a new page, TAB moves to the next tab stop. A page
// takes lines until the next one would start below the page height minus
// two line heights.
class PrinterChannel : public TextWriter {
public:
    explicit PrinterChannel(PrintSurface& surface);
    ~PrinterChannel() override = default;

    // Starts the job and its first page.
    void Open();

    void Write(std::string_view text) override;
    void WriteLineEnd() override;  // a single LF
    // Lays out what is still buffered, ends the last page and the job.
    void Close() override;

private:
    static constexpr size_t BufferSize = 128;

    void Flush();                     // hands the buffer to the layout
    void LayOut(std::string_view piece);
    void DrawRun(std::string_view run);
    void NewLine();
    void NewPage();
    void Tab();

    PrintSurface& surface_;
    bool open_ = false;
    std::string buffer_;
    int x_ = 0, y_ = 0;   // where the next text starts
    int h_ = 0;           // height of the current line; 0 while nothing is on it
    int width_ = 0, height_ = 0;
    int cell_ = 0, average_ = 0;
    ByteAdvances advance_{};  // of this job's font
};

// The Print command on a surface: opens the channel (starting the job),
// writes every entry as a line, closes it (ending the job), checking for a
// pending I/O error after opening and after closing.
void PrintAddresses(const AddressList& list, PrintSurface& surface);

}  // namespace quorvel
