// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Birthday.h"
#include "Errors.h"
#include "../PrintTo.h"

using namespace quorvel;

TEST(Birthday, TextToDateUnderGermanSettingsIn2024) {
    const struct { const char* text; Date date; } good[] = {
        {"24.12.80", {1980, 12, 24}},
        {"24.12.70", {1970, 12, 24}},  // a birthday lies in the past
        {"24.12.1970", {1970, 12, 24}},
        {"24.12", {2024, 12, 24}},
        {" 1 . 2 . 85 ", {1985, 2, 1}},
        {"24.12.80.", {1980, 12, 24}},
        {"1.1.25", {1925, 1, 1}},      // first year of the window
        {"31.12.24", {2024, 12, 31}},  // last year of the window: this one
        {"1.1.74", {1974, 1, 1}},
        {"31.12.73", {1973, 12, 31}},
        {"5.3.0", {2000, 3, 5}},       // one digit
        {"5.3.9", {2009, 3, 5}},
        {"29.2.24", {2024, 2, 29}},
        {"1.1.0001", {1, 1, 1}},
        {"5.3.070", {70, 3, 5}},       // three digits: as written
    };
    for (const auto& c : good) EXPECT_EQ(StrToDate(c.text, DateOrder::DMY, '.', 2024), c.date) << c.text;

    const char* bad[] = {"31.02.80", "24-12-80", "24.12.80 10:00", "0.1.80", "   ", "x", "24.", "24.12.",
                         "29.2.1900", "1.13.80", "12345.1.1", "24.12.80.."};
    for (const char* text : bad) {
        try {
            StrToDate(text, DateOrder::DMY, '.', 2024);
            ADD_FAILURE() << text << " was accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + text + "' ist kein g\xFCltiges Datum");
        }
    }
}

// Blanks before a number or a separator are skipped, and so are those after
// the text's end: after the year, after the optional separator that may
// follow it, after a text without a year.
TEST(Birthday, BlanksAtTheEndAndAFinalSeparatorAreSkipped) {
    const struct { const char* text; Date date; } good[] = {
        {"24.12.80. ", {1980, 12, 24}},
        {"24.12.80.   ", {1980, 12, 24}},
        {"24.12.80 . ", {1980, 12, 24}},
        {"24.12.80 ", {1980, 12, 24}},
        {"24.12 ", {2024, 12, 24}},
        {"24.12   ", {2024, 12, 24}},
    };
    const auto text = [](const Date& d) {
        return std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day);
    };
    for (const auto& c : good) {
        try {
            EXPECT_EQ(text(StrToDate(c.text, DateOrder::DMY, '.', 2024)), text(c.date)) << "'" << c.text << "'";
        } catch (const EConvertError& e) {
            ADD_FAILURE() << e.Message();
        }
    }
    // A separator after a text without a year asks for the year; no second
    // one may follow the year's.
    for (const char* text : {"24.12 .", "24.12. ", "24.12.80. .", "24.12.80. x", "24 .12 . 80 . . "})
        EXPECT_THROW(StrToDate(text, DateOrder::DMY, '.', 2024), EConvertError) << "'" << text << "'";
}

TEST(Birthday, OtherOrdersAndSeparators) {
    EXPECT_EQ(StrToDate("05.03.70", DateOrder::MDY, '.', 2024), (Date{1970, 5, 3}));
    EXPECT_EQ(StrToDate("12/24", DateOrder::MDY, '/', 2024), (Date{2024, 12, 24}));
    EXPECT_EQ(StrToDate("80-12-24", DateOrder::YMD, '-', 2024), (Date{1980, 12, 24}));
    EXPECT_EQ(StrToDate("12-24", DateOrder::YMD, '-', 2024), (Date{2024, 12, 24}));
    EXPECT_THROW(StrToDate("24.12.80", DateOrder::DMY, '/', 2024), EConvertError);

    const struct { const char* format; DateOrder order; } formats[] = {
        {"dd.MM.yy", DateOrder::DMY}, {"M/d/yyyy", DateOrder::MDY}, {"yyyy-MM-dd", DateOrder::YMD},
        {"gg ee/MM/dd", DateOrder::YMD}, {"", DateOrder::MDY}, {"D.M.Y", DateOrder::DMY},
    };
    for (const auto& f : formats) EXPECT_EQ(DateOrderFromFormat(f.format), f.order) << f.format;
}

TEST(Birthday, DateToText) {
    // Only two digits of the year are written, so the century is lost: this text read back with
    // 2024 as the current year gives 2070.
    EXPECT_EQ(DateToBirthday({1970, 3, 5}), "05.03.70");
    EXPECT_EQ(DateToBirthday({2003, 12, 24}), "24.12.03");
    EXPECT_EQ(DateToBirthday({2000, 1, 1}), "01.01.00");
}

// The window moves with the clock: it is the 100 years that end with the
// current year, whichever year that is.
TEST(Birthday, TwoDigitYearsFallInTheHundredYearsEndingThisYear) {
    const struct { int currentYear; const char* text; int year; } cases[] = {
        {2027, "24.12.27", 2027}, {2027, "24.12.28", 1928}, {2027, "24.12.00", 2000},
        {2027, "24.12.99", 1999}, {2099, "1.1.99", 2099},   {2100, "1.1.99", 2099},
        {2100, "1.1.00", 2100},   {2100, "1.1.01", 2001},   {1999, "1.1.45", 1945},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToDate(c.text, DateOrder::DMY, '.', c.currentYear).Year, c.year)
            << c.text << " in " << c.currentYear;
    // Before year 100 the window reaches below year 1: such a year is no date.
    EXPECT_EQ(StrToDate("1.1.20", DateOrder::DMY, '.', 50).Year, 20);
    EXPECT_THROW(StrToDate("1.1.70", DateOrder::DMY, '.', 50), EConvertError);
}
