// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A PDF document of plain text lines, written page by page as it is made:
// one embedded TrueType font addressed in Windows-1252 codes (the bytes of
// the address lines go in as they are), each character drawn with the
// advance it is given, and nothing else on the pages. The pages and the
// font are compressed, and the font holds only the glyphs the document
// uses, so it is written last, when they are known; a map from the codes to
// their characters lets the text be copied and searched.
#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PrintLayout.h"

class QRawFont;
struct libdeflate_compressor;

namespace quorvel {

class PdfDocument {
public:
    using Sink = std::function<void(const char* data, size_t size)>;

    struct Page {
        QSizeF size;       // of the sheet, in points
        QRectF printable;  // the printable area on it, in points
        int resolution;    // device pixels to the inch
    };

    // `font` at the size the text is drawn in device pixels, `advances` its
    // advance for every byte, `color` the text's RGB colour, 0..1 each.
    PdfDocument(Sink sink, const Page& page, const QRawFont& font, const ByteAdvances& advances,
                const double (&color)[3]);

    // Starts the document and its first page.
    void Begin();
    // Draws bytes with the baseline's left end at (x, baseline), device
    // pixels from the top-left corner of the printable area.
    void Text(int x, int baseline, std::string_view bytes);
    void NewPage();
    // Ends the last page and the document.
    void End();

private:
    void Put(std::string_view bytes);
    int Object();  // starts the next object; returns its number
    void FixedObject(int number);  // starts one of the objects numbered before the rest
    void EndPage();
    void PutStream(const std::string& dictionary, std::string_view data);
    void PutFont();
    std::string CodeMap(std::vector<char16_t>& characters) const;
    std::string SubsetTag() const;

    Sink sink_;
    Page page_;
    size_t written_ = 0;
    std::vector<size_t> offsets_;  // of each object, by number - 1
    std::vector<int> pages_;
    std::string content_;          // of the current page
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor_;
    std::string compressed_;       // room for a compressed stream
    bool used_[256] = {};          // the codes drawn so far
    int lineX_ = 0, lineY_ = 0;    // where the page's last text started
    int leading_ = 0;              // the page's line distance as set last
    QByteArray fontFile_;
    bool trueType_ = true;
    double em_ = 0;                // the font's size in device pixels
    double unitsPerEm_ = 1000;
    double ascent_ = 0, descent_ = 0;
    double bbox_[4] = {};
    std::string fontName_;
    ByteAdvances advances_;
    double color_[3];
};

}  // namespace quorvel
