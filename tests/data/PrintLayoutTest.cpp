// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The page layout of the printer channel, on a fake surface whose glyphs
// are 10 pixels wide, except "|", which is 1 pixel wide, and ".", which is
// 2.5 pixels wide.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "AddressList.h"
#include "AddressFile.h"
#include "PrintLayout.h"
#include "TestEntries.h"

using namespace quorvel;
using quorvel::test::Entry;

namespace {

// One piece of text as it ends up on the page, with the pixel position where it starts. Equality
// compares position and text, so an expected page checks the layout as well as the characters.
struct Ink {
    int x, y;
    std::string text;
    bool operator==(const Ink& o) const { return x == o.x && y == o.y && text == o.text; }
};
// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails, so a
// wrong page shows as positions and text instead of raw bytes.
void PrintTo(const Ink& ink, std::ostream* os) { *os << "{" << ink.x << "," << ink.y << ",\"" << ink.text << "\"}"; }

using Page = std::vector<Ink>;

class FakeSurface : public PrintSurface {
public:
    // Pixels. With these values lines are 52 apart (C + 2) and tab stops 80 apart (8 * A). A test
    // that needs another page size sets W or H before it prints.
    int W = 1000, H = 6600, C = 50, A = 10;
    std::vector<Page> pages;
    bool started = false, ended = false;
    int measured = 0;

    void StartJob() override {
        EXPECT_FALSE(started);
        started = true;
        pages.emplace_back();
    }
    void NewPage() override {
        EXPECT_TRUE(started && !ended);
        pages.emplace_back();
    }
    void EndJob() override {
        EXPECT_TRUE(started && !ended);
        ended = true;
    }
    void MeasureBytes(ByteAdvances& advances) override {
        EXPECT_TRUE(started && !ended);
        ++measured;
        for (int b = 0; b < 256; ++b) advances[static_cast<size_t>(b)] = Advance(static_cast<char>(b));
    }
    // In 64ths of a pixel. '~' has none (a byte a font draws as nothing),
    // and '^' one below zero, as a broken font may measure it.
    static int32_t Advance(char ch) {
        switch (ch) {
        case '|': return 64;
        case '.': return 160;
        case '~': return 0;
        case '^': return -640;
        default: return 640;
        }
    }
    // The width the page shows for a text: nothing goes back to the left.
    static int Width(std::string_view text) {
        int64_t sum = 0;
        for (char ch : text) sum += std::max(Advance(ch), 0);
        return AdvancePixels(sum);
    }
    // Text drawn right where the previous text on the line ended continues
    // it, so the ink reads as the printed page does, however the channel
    // split the characters into pieces.
    void DrawText(int x, int y, std::string_view text) override {
        EXPECT_TRUE(started && !ended);
        EXPECT_FALSE(text.empty());
        Page& page = pages.back();
        if (!page.empty() && page.back().y == y && page.back().x + Width(page.back().text) == x)
            page.back().text += text;
        else
            page.push_back({x, y, std::string(text)});
    }
    int CellHeight() override { return C; }
    int AverageCharWidth() override { return A; }
    int PageWidth() override { return W; }
    int PageHeight() override { return H; }
};

// Writes each text followed by the channel's line end, as the address
// writer does, and closes the channel.
std::vector<Page> Print(FakeSurface& surface, const std::vector<std::string>& lines) {
    PrinterChannel channel(surface);
    channel.Open();
    for (const auto& line : lines) {
        channel.Write(line);
        channel.WriteLineEnd();
    }
    channel.Close();
    // Asked after Close, so that an error from closing would show up here too.
    EXPECT_EQ(channel.PendingIOError(), 0);
    EXPECT_TRUE(surface.ended);
    return surface.pages;
}

// What a surface `width` pixels wide shows for `input`.
template <class Input>
struct PageCase {
    const char* name;
    int width;
    Input input;
    std::vector<Page> pages;
};

// Prints each case's input with `print` on a fresh surface of its width.
template <class Input>
void ExpectPages(const std::vector<PageCase<Input>>& cases, std::vector<Page> (*print)(FakeSurface&, const Input&)) {
    for (const auto& c : cases) {
        // Each case needs a new surface, since pages pile up in it and a second StartJob fails its
        // expectation.
        FakeSurface surface;
        surface.W = c.width;
        EXPECT_EQ(print(surface, c.input), c.pages) << c.name;
    }
}

}  // namespace

TEST(PrintLayout, Rules) {
    const std::string line300(300, 'x');
    const std::vector<PageCase<std::vector<std::string>>> cases = {
        {"one line at the top left", 1000, {"Muster,Erika"}, {{{0, 0, "Muster,Erika"}}}},
        {"lines are the cell height plus 2 apart", 1000, {"a", "b", "c"},
         {{{0, 0, "a"}, {0, 52, "b"}, {0, 104, "c"}}}},
        {"an empty line advances by the cell height", 1000, {"a", "", "b"},
         {{{0, 0, "a"}, {0, 102, "b"}}}},
        {"cut mid-word, continued at the left of the next line", 100, {"Musterstadt Erika", "x"},
         {{{0, 0, "Musterstad"}, {0, 52, "t Erika"}, {0, 104, "x"}}}},
        {"a continuation wider than a line is cut again", 50, {"abcdefghijkl"},
         {{{0, 0, "abcde"}, {0, 52, "fghij"}, {0, 104, "kl"}}}},
        {"the cut falls where the width runs out", 100, {"|||||||||||abcdefghijk"},
         {{{0, 0, "|||||||||||abcdefgh"}, {0, 52, "ijk"}}}},
        {"a text exactly as wide as the line is not cut", 100, {"abcdefghij", "k"},
         {{{0, 0, "abcdefghij"}, {0, 52, "k"}}}},
        {"a line longer than the buffer prints as one", 10000, {line300},
         {{{0, 0, line300}}}},
        {"CR leaves the position where it is", 1000, {"abc\rXY"},
         {{{0, 0, "abcXY"}}}},
        {"a run after CR is cut at the right edge", 100, {"abcdef\rghijklmn"},
         {{{0, 0, "abcdefghij"}, {0, 52, "klmn"}}}},
        {"TAB goes to the next multiple of 8 average widths", 1000, {"ab\tc", "\tx\ty"},
         {{{0, 0, "ab"}, {80, 0, "c"}, {80, 52, "x"}, {160, 52, "y"}}}},
        {"TAB goes past a stop that is only 1 pixel away", 1000, {"abcdefg|||||||||\tc"},
         {{{0, 0, "abcdefg|||||||||"}, {160, 0, "c"}}}},
        {"TAB beyond the right edge starts a new line", 100, {"abcdefghi\t", "X"},
         {{{0, 0, "abcdefghi"}, {0, 102, "X"}}}},
        {"TAB onto the right edge stays on the line", 160, {"abcdefghi\t", "X"},
         {{{0, 0, "abcdefghi"}, {0, 52, "X"}}}},
        {"FF starts a new page at its top left", 1000, {"ab\fcd", "e"},
         {{{0, 0, "ab"}}, {{0, 0, "cd"}, {0, 52, "e"}}}},
        {"a glyph wider than the line still prints", 5, {"ab"},
         {{{0, 0, "a"}, {0, 52, "b"}}}},
        {"a text is its advances' sum rounded once: four 2.5-pixel dots fill 10", 10, {"....."},
         {{{0, 0, "...."}, {0, 52, "."}}}},
        {"a half pixel rounds up: 3.5 pixels do not fit into 3", 3, {"|."},
         {{{0, 0, "|"}, {0, 52, "."}}}},
        {"x moves by the run's rounded width (2.5 -> 3)", 5, {".\r.."},
         {{{0, 0, "."}, {0, 52, ".."}}}},
        // 64 bytes of advance 0 would be a whole pixel if each counted for
        // the least bit.
        {"bytes of advance 0 take no room: the line still holds ten letters", 100,
         {"abcde" + std::string(64, '~') + "fghij", "k"},
         {{{0, 0, "abcde" + std::string(64, '~') + "fghij"}, {0, 52, "k"}}}},
        {"bytes of advance 0 move nothing on", 1000, {"ab" + std::string(64, '~') + "\rc"},
         {{{0, 0, "ab" + std::string(64, '~') + "c"}}}},
        {"a byte measured below 0 counts as 0: nothing is drawn back over", 1000, {"ab^^\rc", "^^x"},
         {{{0, 0, "ab^^c"}, {0, 52, "^^x"}}}},
    };
    ExpectPages(cases, Print);
}

TEST(PrintLayout, EmptyJobIsOneEmptyPage) {
    FakeSurface surface;
    // The inner Page{} matters: the expected value is one page without ink, not a list of no
    // pages.
    EXPECT_EQ(Print(surface, {}), std::vector<Page>{Page{}});
}

// With H 6600 and lines 52 high, a page holds floor(6600 / 52) - 1 = 125
// lines; the line end of a page's last line opens the next page. With H 520
// the last line starts exactly at H - 2h, which still belongs to the page.
TEST(PrintLayout, PageHoldsFloorOfHOverHMinusOneLines) {
    const struct { int height; size_t lines; std::vector<size_t> perPage; } cases[] = {
        {6600, 124, {124}},
        {6600, 125, {125, 0}},
        {6600, 126, {125, 1}},
        {6600, 250, {125, 125, 0}},
        {520, 9, {9, 0}},
        {520, 10, {9, 1}},
    };
    for (const auto& c : cases) {
        FakeSurface surface;
        surface.H = c.height;
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.lines; ++i) lines.push_back("Zeile " + std::to_string(i));
        const auto pages = Print(surface, lines);
        std::vector<size_t> perPage;
        // Ink pieces can be counted as lines because each text here is short enough to stay uncut
        // and has a y of its own.
        for (const auto& page : pages) perPage.push_back(page.size());
        EXPECT_EQ(perPage, c.perPage) << c.lines << " lines on " << c.height;
        const size_t first = c.perPage[0];
        ASSERT_FALSE(pages[0].empty());
        EXPECT_EQ(pages[0].back().y, static_cast<int>(first - 1) * 52);
        // A full first page is followed by a page with nothing on it, as with 125 lines, and
        // front() must not be called on that.
        if (pages.size() > 1 && !pages[1].empty())
            EXPECT_EQ(pages[1].front(), (Ink{0, 0, "Zeile " + std::to_string(first)}));
    }
}

// A continued line counts as a line of its own for the page rule.
TEST(PrintLayout, ContinuationCountsForThePage) {
    FakeSurface surface;
    surface.W = 100;
    std::vector<std::string> lines(124, "x");
    // Thirteen glyphs on a line that holds ten. The 124 lines before it leave just the last place
    // on the page, at y 6448, so the remaining three glyphs must open the next page.
    lines.push_back("abcdefghijKLM");
    const auto pages = Print(surface, lines);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].back(), (Ink{0, 124 * 52, "abcdefghij"}));
    EXPECT_EQ(pages[1], (Page{{0, 0, "KLM"}}));
}

TEST(PrintLayout, MeasuresTheFontOncePerJob) {
    FakeSurface surface;
    surface.W = 100;
    const auto pages = Print(surface, {std::string(1000, 'x'), "abc\tde"});
    // The 1000 glyphs make 100 lines of ten. "abc" and "de" add two pieces, since the TAB leaves a
    // gap from 30 to 80. That is 101 lines, still within the 125 of one page.
    EXPECT_EQ(pages[0].size(), 102u);
    // 100 cuts and three runs, all from the one table of advances.
    EXPECT_EQ(surface.measured, 1);
}

// Open is left out on purpose. The write has to leave an error behind and must not start a job on
// the surface.
TEST(PrintLayout, ClosedChannelRecordsAnError) {
    FakeSurface surface;
    PrinterChannel channel(surface);
    channel.Write("x");
    EXPECT_NE(channel.TakeIOError(), 0);
    EXPECT_FALSE(surface.started);
}

// The address writer feeding the channel, as the Print command does.
namespace {

// Storing with the default SortState keeps the list sorted by name, so entries print in that order
// and not in the order given. The signature has to match the function pointer ExpectPages takes.
std::vector<Page> PrintList(FakeSurface& surface, const std::vector<AddressEntry>& entries) {
    AddressList list;
    for (const auto& e : entries) list.StoreEntry(list.AppendEmpty(), e, SortState{});
    PrintAddresses(list, surface);
    return surface.pages;
}

}  // namespace

// Eight fields are joined by seven commas, empty ones included. Control characters inside a field
// act on the layout just as they do in plain text: after "Ab" a TAB moves the rest of the entry to
// 80, and an FF moves it to a new page.
TEST(PrintAddresses, Pages) {
    const std::vector<PageCase<std::vector<AddressEntry>>> cases = {
        {"an empty list is one empty page", 1000, {}, {Page{}}},
        {"an entry without fields is seven commas", 1000, {AddressEntry{}}, {{{0, 0, ",,,,,,,"}}}},
        {"entries in display order", 1000,
         {Entry({"Muster", "Erika", "", "12345 Musterstadt", "", "", "24.12.80"}), Entry({"Abel", "Kai"})},
         {{{0, 0, "Abel,Kai,,,,,,"}, {0, 52, "Muster,Erika,,12345 Musterstadt,,,24.12.80,"}}}},
        {"a long entry continues on the next line", 200, {Entry({"Musterfrau", "Erika", "Hauptstr. 1"})},
         {{{0, 0, "Musterfrau,Erika,Hau"}, {0, 52, "ptstr. 1,,,,,"}}}},
        {"TAB in a field", 1000, {Entry({"Ab\tc", "d"})}, {{{0, 0, "Ab"}, {80, 0, "c,d,,,,,,"}}}},
        {"FF in a field", 1000, {Entry({"Ab\fc", "d"}), Entry({"X"})},
         {{{0, 0, "Ab"}}, {{0, 0, "c,d,,,,,,"}, {0, 52, "X,,,,,,,"}}}},
        {"CR in a field", 1000, {Entry({"Abc\rd", "e"})}, {{{0, 0, "Abcd,e,,,,,,"}}}},
    };
    ExpectPages(cases, PrintList);
}

TEST(PrintAddresses, FullLastPageIsFollowedByAnEmptyPage) {
    FakeSurface surface;
    std::vector<AddressEntry> entries;
    // Counting from 1000 keeps all numbers four digits long, so byte order equals the order of
    // creation and Name1124 comes last. Without that, "Name10" would sort before "Name2".
    for (int i = 0; i < 125; ++i) entries.push_back(Entry({"Name" + std::to_string(1000 + i)}));
    const auto pages = PrintList(surface, entries);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 125u);
    EXPECT_EQ(pages[0].back(), (Ink{0, 124 * 52, "Name1124,,,,,,,"}));
    EXPECT_TRUE(pages[1].empty());
}
