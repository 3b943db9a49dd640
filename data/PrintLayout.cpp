// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintLayout.h"

#include <algorithm>

#include "AddressFile.h"

namespace quorvel {

namespace {

bool IsControl(char ch) {
    return ch == '\n' || ch == '\r' || ch == '\f' || ch == '\t';
}

}  // namespace

PrinterChannel::PrinterChannel(PrintSurface& surface) : surface_(surface) {
    buffer_.reserve(BufferSize);
}

void PrinterChannel::Open() {
    surface_.StartJob();
    open_ = true;
    buffer_.clear();
    x_ = y_ = h_ = 0;
    width_ = surface_.PageWidth();
    height_ = surface_.PageHeight();
    cell_ = surface_.CellHeight();
    average_ = surface_.AverageCharWidth();
    surface_.MeasureBytes(advance_);
    for (int32_t& a : advance_) a = std::max(a, int32_t{0});
}

void PrinterChannel::Write(std::string_view text) {
    if (!open_) {
        SetIOError(kNotOpen);
        return;
    }
    while (!text.empty()) {
        const size_t n = std::min(text.size(), BufferSize - buffer_.size());
        buffer_.append(text.data(), n);
        text.remove_prefix(n);
        if (buffer_.size() == BufferSize) Flush();
    }
}

void PrinterChannel::WriteLineEnd() {
    Write("\n");
    if (open_) Flush();
}

void PrinterChannel::Close() {
    if (!open_) {
        SetIOError(kNotOpen);
        return;
    }
    Flush();
    open_ = false;
    surface_.EndJob();
}

void PrinterChannel::Flush() {
    if (buffer_.empty()) return;
    LayOut(buffer_);
    buffer_.clear();
}

void PrinterChannel::LayOut(std::string_view piece) {
    size_t runStart = 0;
    for (size_t i = 0; i < piece.size(); ++i) {
        const char ch = piece[i];
        if (!IsControl(ch)) continue;
        DrawRun(piece.substr(runStart, i - runStart));
        runStart = i + 1;
        switch (ch) {
        case '\n': NewLine(); break;
        case '\f': NewPage(); break;
        case '\t': Tab(); break;
        default: break;  // CR ends the run and leaves the position alone
        }
    }
    DrawRun(piece.substr(runStart));
}

void PrinterChannel::DrawRun(std::string_view run) {
    while (!run.empty()) {
        // The longest start of the run that fits: widths only grow as the
        // start gets longer, so the first character that makes the sum too
        // wide is where the cut falls. A sum fits while its rounded width
        // is at most W - x, that is while it stays below this limit.
        const int64_t limit = (static_cast<int64_t>(width_) - x_ + 1) * 64 - 32;
        int64_t sum = 0;
        size_t fit = 0;
        for (; fit < run.size(); ++fit) {
            const int64_t next = sum + advance_[static_cast<unsigned char>(run[fit])];
            if (next >= limit) break;
            sum = next;
        }
        // A character wider than the whole line still has to go
        // somewhere, or the job would never end.
        if (fit == 0 && x_ == 0) {
            fit = 1;
            sum = advance_[static_cast<unsigned char>(run[0])];
        }
        if (h_ < cell_) h_ = cell_ + 2;
        if (fit > 0) surface_.DrawText(x_, y_, run.substr(0, fit));
        if (fit == run.size()) {
            x_ += AdvancePixels(sum);
            return;
        }
        run.remove_prefix(fit);
        NewLine();
    }
}

void PrinterChannel::NewLine() {
    x_ = 0;
    y_ += h_ == 0 ? cell_ : h_;
    if (y_ > height_ - 2 * h_) NewPage();
    h_ = 0;
}

void PrinterChannel::NewPage() {
    surface_.NewPage();
    x_ = 0;
    y_ = 0;
}

void PrinterChannel::Tab() {
    const int stop = average_ > 0 ? 8 * average_ : 1;
    x_ = ((x_ + 1) / stop + 1) * stop;
    if (x_ > width_) NewLine();
}

void PrintAddresses(const AddressList& list, PrintSurface& surface) {
    PrinterChannel channel(surface);
    channel.Open();
    CheckIO(channel);
    WriteAddresses(list, channel);
    channel.Close();
    CheckIO(channel);
}

}  // namespace quorvel
