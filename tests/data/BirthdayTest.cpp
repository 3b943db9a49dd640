// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Birthday.h"
#include "Errors.h"

using namespace quorvel;

TEST(Birthday, TextToDateUnderGermanSettingsIn2024) {
    const struct { const char* text; Date date; } good[] = {
        {"24.12.80", {1980, 12, 24}},
        {"24.12.70", {2070, 12, 24}},
        {"24.12.1970", {1970, 12, 24}},
        {"24.12", {2024, 12, 24}},
        {" 1 . 2 . 85 ", {1985, 2, 1}},
        {"24.12.80.", {1980, 12, 24}},
        {"1.1.74", {1974, 1, 1}},      // first year of the window
        {"31.12.73", {2073, 12, 31}},  // last year of the window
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

TEST(Birthday, OtherOrdersAndSeparators) {
    EXPECT_EQ(StrToDate("05.03.70", DateOrder::MDY, '.', 2024), (Date{2070, 5, 3}));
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
    EXPECT_EQ(DateToBirthday({1970, 3, 5}), "05.03.70");
    EXPECT_EQ(DateToBirthday({2003, 12, 24}), "24.12.03");
    EXPECT_EQ(DateToBirthday({2000, 1, 1}), "01.01.00");
}
