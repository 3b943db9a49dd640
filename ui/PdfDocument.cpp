// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PdfDocument.h"

#include <hb-subset.h>
#include <libdeflate.h>

#include <QRawFont>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "Cp1252.h"

namespace quorvel {

namespace {

// The object numbers given before the rest: the catalogue and the page tree
// are written last, when every page is known, and so is the font with its
// parts, when every code the pages use is known.
constexpr int CatalogObject = 1;
constexpr int PagesObject = 2;
constexpr int FontObject = 3;
constexpr int DescriptorObject = 4;
constexpr int FontFileObject = 5;
constexpr int ToUnicodeObject = 6;
constexpr int FixedObjects = 6;

// A reference to an object, "N 0 R".
std::string Ref(int object) { return std::to_string(object) + " 0 R"; }

// Streams are compressed for speed before size: a long job must not wait
// for its compression (libdeflate's fastest level compresses these pages
// better than zlib's, in half its time).
constexpr int CompressionLevel = 1;

// Codes with no glyph: the controls and the five codes Windows-1252 leaves
// open. They show as blanks of the width they were measured with.
bool OpenCode(int code) {
    return code < 0x20 || code == 0x7F || Cp1252Undefined(static_cast<unsigned char>(code));
}

// The character a code stands for on the page: its Windows-1252 character,
// a blank for an open code, and the soft hyphen the visible hyphen it is
// drawn as.
char16_t CharacterOf(int code) {
    if (OpenCode(code)) return u' ';
    if (code == 0xAD) return u'-';
    const char byte = static_cast<char>(code);
    return FromCp1252(std::string_view(&byte, 1)).at(0).unicode();
}

// The font file cut down to the glyphs of `characters`; empty when the
// subsetter cannot make it.
QByteArray Subset(const QByteArray& font, const std::vector<char16_t>& characters) {
    hb_blob_t* blob = hb_blob_create(font.constData(), static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    QByteArray out;
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        hb_set_t* unicodes = hb_subset_input_unicode_set(input);
        for (const char16_t c : characters) hb_set_add(unicodes, c);
        if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
            hb_blob_t* data = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char* bytes = hb_blob_get_data(data, &length);
            out = QByteArray(bytes, static_cast<int>(length));
            hb_blob_destroy(data);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    return out;
}

// A number as PDF writes it: a dot before the decimals whatever the
// desktop's language (printf would write a German comma).
std::string Number(double value) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6).ptr;
    std::string s(buf, end);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Appends an integer without a string of its own: this runs for every line
// printed.
void AppendInt(std::string& out, int value) {
    char buf[16];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

uint32_t Read32(const QByteArray& data, int at) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.constData()) + at;
    return (uint32_t{d[0]} << 24) | (uint32_t{d[1]} << 16) | (uint32_t{d[2]} << 8) | d[3];
}

int16_t Read16(const QByteArray& data, int at) {
    const auto* d = reinterpret_cast<const unsigned char*>(data.constData()) + at;
    return static_cast<int16_t>((d[0] << 8) | d[1]);
}

void Append32(QByteArray& out, uint32_t v) {
    out.append(static_cast<char>(v >> 24)).append(static_cast<char>(v >> 16));
    out.append(static_cast<char>(v >> 8)).append(static_cast<char>(v));
}

void Append16(QByteArray& out, uint16_t v) { out.append(static_cast<char>(v >> 8)).append(static_cast<char>(v)); }

// The font file, put together again from the tables the font engine gives.
QByteArray FontFile(const QRawFont& font, bool& trueType) {
    static const char* const tags[] = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head", "hhea",
                                       "hmtx", "loca", "maxp", "name", "post", "prep", "CFF "};
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    for (const char* tag : tags) {
        const QByteArray data = font.fontTable(tag);
        if (!data.isEmpty()) tables.emplace_back(QByteArray(tag, 4), data);
    }
    std::sort(tables.begin(), tables.end());
    trueType = std::any_of(tables.begin(), tables.end(), [](const auto& t) { return t.first == "glyf"; });
    if (!trueType && std::none_of(tables.begin(), tables.end(), [](const auto& t) { return t.first == "CFF "; }))
        return QByteArray();  // no outlines
    const uint16_t n = static_cast<uint16_t>(tables.size());
    uint16_t power = 1, log = 0;
    while (power * 2 <= n) power *= 2, ++log;
    QByteArray out;
    Append32(out, trueType ? 0x00010000u : 0x4F54544Fu);  // 'OTTO' for outlines in CFF
    Append16(out, n);
    Append16(out, static_cast<uint16_t>(power * 16));
    Append16(out, log);
    Append16(out, static_cast<uint16_t>(n * 16 - power * 16));
    uint32_t offset = 12 + 16u * n;
    for (const auto& [tag, data] : tables) {
        QByteArray padded = data;
        while (padded.size() % 4) padded.append('\0');
        uint32_t sum = 0;
        for (int i = 0; i < padded.size(); i += 4) sum += Read32(padded, i);
        out.append(tag);
        Append32(out, sum);
        Append32(out, offset);
        Append32(out, static_cast<uint32_t>(data.size()));
        offset += static_cast<uint32_t>(padded.size());
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        while (out.size() % 4) out.append('\0');
    }
    return out;
}

// The font file of a font face, put together once per run.
const QByteArray& CachedFontFile(const QRawFont& font, bool& trueType) {
    struct Entry {
        QString face;
        QByteArray file;
        bool trueType;
    };
    static std::vector<Entry> cache;
    const QString face = font.familyName() + QLatin1Char('\n') + font.styleName();
    for (const Entry& e : cache) {
        if (e.face == face) {
            trueType = e.trueType;
            return e.file;
        }
    }
    cache.push_back({face, FontFile(font, trueType), trueType});
    return cache.back().file;
}

}  // namespace

PdfDocument::PdfDocument(Sink sink, const Page& page, const QRawFont& font, const ByteAdvances& advances,
                         const double (&color)[3])
    : sink_(std::move(sink)),
      page_(page),
      compressor_(libdeflate_alloc_compressor(CompressionLevel), &libdeflate_free_compressor),
      advances_(advances) {
    if (!compressor_) throw std::bad_alloc();
    std::copy(std::begin(color), std::end(color), color_);
    fontFile_ = CachedFontFile(font, trueType_);
    em_ = font.pixelSize();
    unitsPerEm_ = font.unitsPerEm();
    ascent_ = font.ascent();
    descent_ = font.descent();
    const QByteArray head = font.fontTable("head");
    if (head.size() >= 44) {
        for (int i = 0; i < 4; ++i) bbox_[i] = Read16(head, 36 + 2 * i) * 1000.0 / unitsPerEm_;
    }
    for (const QChar c : font.familyName())
        if (c.isLetterOrNumber() && c.unicode() < 0x80) fontName_.push_back(static_cast<char>(c.unicode()));
    if (fontName_.empty()) fontName_ = "Font";
    if (font.style() == QFont::StyleItalic) fontName_ += ",Italic";
}

void PdfDocument::Put(std::string_view bytes) {
    sink_(bytes.data(), bytes.size());
    written_ += bytes.size();
}

void PdfDocument::FixedObject(int number) {
    offsets_[number - 1] = written_;
    Put(std::to_string(number) + " 0 obj\n");
}

int PdfDocument::Object() {
    offsets_.push_back(written_);
    const int number = static_cast<int>(offsets_.size());
    Put(std::to_string(number) + " 0 obj\n");
    return number;
}

void PdfDocument::Begin() {
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    offsets_.assign(FixedObjects, 0);
    content_.clear();
}

void PdfDocument::PutStream(const std::string& dictionary, std::string_view data) {
    const size_t bound = libdeflate_zlib_compress_bound(compressor_.get(), data.size());
    if (compressed_.size() < bound) compressed_.resize(bound);
    const size_t size = libdeflate_zlib_compress(compressor_.get(), data.data(), data.size(), compressed_.data(), bound);
    if (size == 0) {
        Put("<< /Length " + std::to_string(data.size()) + dictionary + " >>\nstream\n");
        Put(data);
    } else {
        Put("<< /Length " + std::to_string(size) + " /Filter /FlateDecode" + dictionary + " >>\nstream\n");
        Put(std::string_view(compressed_.data(), size));
    }
    Put("\nendstream\nendobj\n");
}

// The map of the codes the pages use to their characters, for copied text;
// `characters` gets those characters, for the subset.
std::string PdfDocument::CodeMap(std::vector<char16_t>& characters) const {
    std::string cmap;
    int mapped = 0;
    std::string ranges;
    for (int code = 0; code < 256; ++code) {
        if (!used_[code]) continue;
        const char16_t c = CharacterOf(code);
        characters.push_back(c);
        if (code == 0xAD) characters.push_back(u'\u00AD');  // for a viewer that looks the code up as it is
        char entry[24];
        std::snprintf(entry, sizeof entry, "<%02X> <%04X>\n", code, static_cast<unsigned>(c));
        ranges += entry;
        if (++mapped % 100 == 0) {
            cmap += "100 beginbfchar\n" + ranges + "endbfchar\n";
            ranges.clear();
        }
    }
    if (mapped % 100) cmap += std::to_string(mapped % 100) + " beginbfchar\n" + ranges + "endbfchar\n";
    return cmap;
}

// The subset's name tells it from the whole font: six capitals drawn from
// the codes it holds.
std::string PdfDocument::SubsetTag() const {
    uint32_t hash = 2166136261u;
    for (int code = 0; code < 256; ++code) hash = (hash ^ (used_[code] ? code + 1u : 0u)) * 16777619u;
    std::string tag;
    for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
    return tag;
}

// The font: its file with the glyphs the pages use, its descriptor, the
// map of its codes to their characters, and the font itself with the
// advance of every code in thousandths of its size.
void PdfDocument::PutFont() {
    std::vector<char16_t> characters;
    const std::string cmap = CodeMap(characters);

    // A font without outline tables (a bitmap font) is not embedded: the
    // viewer then draws a font of its own at the same advances.
    std::string embedded;
    std::string name = fontName_;
    if (!fontFile_.isEmpty()) {
        QByteArray file = Subset(fontFile_, characters);
        if (file.isEmpty())
            file = fontFile_;
        else
            name = SubsetTag() + "+" + fontName_;
        FixedObject(FontFileObject);
        PutStream(trueType_ ? " /Length1 " + std::to_string(file.size()) : std::string(" /Subtype /OpenType"),
                  std::string_view(file.constData(), static_cast<size_t>(file.size())));
        embedded = (trueType_ ? "/FontFile2 " : "/FontFile3 ") + Ref(FontFileObject) + " ";
    }
    FixedObject(DescriptorObject);
    Put("<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [" + Number(bbox_[0]) + " " +
        Number(bbox_[1]) + " " + Number(bbox_[2]) + " " + Number(bbox_[3]) + "] /ItalicAngle 0 /Ascent " +
        Number(ascent_ * 1000 / em_) + " /Descent " + Number(-descent_ * 1000 / em_) + " /CapHeight " +
        Number(ascent_ * 1000 / em_) + " /StemV 80 " + embedded + ">>\nendobj\n");

    FixedObject(ToUnicodeObject);
    PutStream("",
              "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
              "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
              "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n" +
                  cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");

    std::string blanks;
    for (int code = 0; code < 256; ++code)
        if (OpenCode(code)) blanks += " " + std::to_string(code) + " /space";
    const double toThousandths = 1000.0 / (64.0 * em_);
    std::string widths;
    for (size_t b = 0; b < advances_.size(); ++b)
        widths += Number(advances_[b] * toThousandths) + (b % 16 == 15 ? "\n" : " ");
    FixedObject(FontObject);
    Put("<< /Type /Font /Subtype /TrueType /BaseFont /" + name +
        " /FirstChar 0 /LastChar 255 /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [" + blanks +
        "] >> /FontDescriptor " + Ref(DescriptorObject) + " /ToUnicode " + Ref(ToUnicodeObject) + " /Widths [" +
        widths + "] >>\nendobj\n");
}

void PdfDocument::Text(int x, int baseline, std::string_view bytes) {
    const char* show = ") Tj\n";
    if (content_.empty()) {
        // Device pixels from the top-left corner of the printable area, y
        // downward; the text matrix turns the glyphs upright again.
        const double k = 72.0 / page_.resolution;
        content_ = Number(k) + " 0 0 " + Number(-k) + " " + Number(page_.printable.left()) + " " +
                   Number(page_.size.height() - page_.printable.top()) + " cm\n" + Number(color_[0]) + " " +
                   Number(color_[1]) + " " + Number(color_[2]) + " rg\nBT\n/F1 " + Number(em_) + " Tf\n";
        content_ += "1 0 0 -1 ";
        AppendInt(content_, x);
        content_ += ' ';
        AppendInt(content_, baseline);
        content_ += " Tm (";
        leading_ = 0;
    } else if (x == lineX_ && baseline > lineY_) {
        // Straight below the text before: the leading set once, then "'"
        // moves down by it and shows the text, the shortest form for most
        // lines of a page.
        if (baseline - lineY_ != leading_) {
            leading_ = baseline - lineY_;
            AppendInt(content_, leading_);
            content_ += " TL\n";
        }
        content_ += '(';
        show = ")'\n";
    } else {
        // Elsewhere: moved from where the text before started (y negated,
        // as the text matrix turns it).
        AppendInt(content_, x - lineX_);
        content_ += ' ';
        AppendInt(content_, lineY_ - baseline);
        content_ += " Td (";
    }
    lineX_ = x;
    lineY_ = baseline;
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        used_[b] = true;
        if (ch == '(' || ch == ')' || ch == '\\') {
            content_ += '\\';
            content_ += ch;
        } else if (b < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", b);
            content_ += buf;
        } else {
            content_ += ch;
        }
    }
    content_ += show;
}

void PdfDocument::EndPage() {
    if (!content_.empty()) content_ += "ET\n";
    const int contents = Object();
    PutStream("", content_);
    content_.clear();
    const int page = Object();
    pages_.push_back(page);
    Put("<< /Type /Page /Parent " + Ref(PagesObject) + " /MediaBox [0 0 " + Number(page_.size.width()) + " " +
        Number(page_.size.height()) + "] /Resources << /Font << /F1 " + Ref(FontObject) + " >> >> /Contents " +
        Ref(contents) + " >>\nendobj\n");
}

void PdfDocument::NewPage() { EndPage(); }

void PdfDocument::End() {
    EndPage();
    PutFont();
    std::string kids;
    for (const int p : pages_) kids += Ref(p) + " ";
    FixedObject(PagesObject);
    Put("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>\nendobj\n");
    FixedObject(CatalogObject);
    Put("<< /Type /Catalog /Pages " + Ref(PagesObject) + " >>\nendobj\n");
    const size_t xref = written_;
    std::string table = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (const size_t offset : offsets_) {
        // Only a font left unembedded leaves its number unused.
        if (offset == 0)
            std::snprintf(entry, sizeof entry, "0000000000 00001 f \n");
        else
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        table += entry;
    }
    Put(table);
    Put("trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + Ref(CatalogObject) + " >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
}

}  // namespace quorvel
