// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Birthday text <-> date. Inputs come as parameters (the system's short-date
// settings, the current year), so the rules can be tested under any setting.
#include <string>
#include <string_view>

namespace quorvel {

struct Date {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    bool operator==(const Date& o) const { return Year == o.Year && Month == o.Month && Day == o.Day; }
};

enum class DateOrder { DMY, MDY, YMD };

// The order a short date format implies: the first of d, m, y, e (any case)
// decides; none of them gives month, day, year.
DateOrder DateOrderFromFormat(std::string_view shortDateFormat);

// Parses a birthday text under the given order and separator; one- and
// two-digit years fall in the 100 years that end with `currentYear` (from
// `currentYear` - 99 on), a missing year is `currentYear`. The current year
// comes from the caller's clock, so the window can be tested in any year.
// Throws EConvertError "'<text>' ist kein gültiges Datum".
Date StrToDate(std::string_view text, DateOrder order, char separator, int currentYear);

// A year written with one or two digits (0..99): the one of the 100 years
// ending with `currentYear` that ends in them, as a birthday lies in the past.
int YearOfTwoDigits(int year, int currentYear);

// "dd.mm.yy", always with full stops.
std::string DateToBirthday(const Date& date);

bool IsValidDate(int year, int month, int day);

}  // namespace quorvel
