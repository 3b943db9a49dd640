// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Birthday.h"

#include <cctype>

#include "Errors.h"

namespace quorvel {

// Turns typed birthday text into a checked date, and a date back into short text. The first
// deciding letter of a format sets the order, so "yyyy-MM-dd" gives YMD. StrToDate takes that
// order, steps through numbers and separators with a Scanner, widens short years and lets
// IsValidDate judge the result. No state is kept between calls.
DateOrder DateOrderFromFormat(std::string_view format) {
    for (char ch : format) {
        switch (std::tolower(static_cast<unsigned char>(ch))) {
        case 'd': return DateOrder::DMY;
        case 'm': return DateOrder::MDY;
        case 'y':
        case 'e': return DateOrder::YMD;
        default: break;
        }
    }
    return DateOrder::MDY;
}

// The month range is checked before the month indexes kDays. By the leap rule 2000 has a 29
// February and 1900 has none.
bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= length;
}

namespace {

// Holds only a view, so the text must outlive it. A failed Number or Separator still consumes the
// blanks before it.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }
    // A run of digits; it stops as soon as the value reaches 1000, so
    // 12345 reads as 1234. `digits` tells how many were read.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        // The limit is tested before each digit, so the value ends at 9999 at most and cannot
        // overflow. The 5 left over from 12345 then fails StrToDate's next check.
        while (pos_ < text_.size() && value < 1000 && text_[pos_] >= '0' && text_[pos_] <= '9') {
            value = value * 10 + (text_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        return digits > 0;
    }
    bool Separator(char sep) {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == sep) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool AtEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

Date StrToDate(std::string_view text, DateOrder order, char separator, int currentYear) {
    const auto fail = [&]() {
        return EConvertError("'" + std::string(text) + "' ist kein g\xFCltiges Datum");
    };
    Scanner s(text);
    int n1 = 0, n2 = 0, n3 = 0, d1 = 0, d2 = 0, d3 = 0;
    if (!s.Number(n1, d1) || !s.Separator(separator) || !s.Number(n2, d2)) throw fail();

    int year = 0, month = 0, day = 0;
    // A second separator commits to a third number: "5.3" passes without a year, but "5.3."
    // throws.
    if (s.Separator(separator)) {
        if (!s.Number(n3, d3)) throw fail();
        // Digits are counted, not the value, so "0026" stays the year 26 while "26" is widened.
        int yearDigits = 0;
        switch (order) {
        case DateOrder::DMY: day = n1; month = n2; year = n3; yearDigits = d3; break;
        case DateOrder::MDY: month = n1; day = n2; year = n3; yearDigits = d3; break;
        case DateOrder::YMD: year = n1; month = n2; day = n3; yearDigits = d1; break;
        }
        // A birthday lies in the past: a year of one or two digits is the
        // one of the 100 years ending with this year that ends in them.
        if (yearDigits <= 2) year = YearOfTwoDigits(year, currentYear);
        s.Separator(separator);  // one trailing separator is allowed
    } else {
        year = currentYear;
        if (order == DateOrder::DMY) {
            day = n1;
            month = n2;
        } else {
            // YMD without its year leaves month, day, the same as MDY.
            month = n1;
            day = n2;
        }
    }
    s.SkipBlanks();
    if (!s.AtEnd() || !IsValidDate(year, month, day)) throw fail();
    return Date{year, month, day};
}

// With 2026 as the current year, 30 is (2026 - 30) % 100 = 96 years back, giving 1930, and 26
// gives 2026 itself. Adding 100 keeps the remainder from going negative when `year` is the larger.
int YearOfTwoDigits(int year, int currentYear) { return currentYear - ((currentYear - year) % 100 + 100) % 100; }

// The century is lost: 1926 and 2026 both end in "26".
std::string DateToBirthday(const Date& date) {
    char out[9];
    const int y = date.Year % 100;
    out[0] = static_cast<char>('0' + date.Day / 10 % 10);
    out[1] = static_cast<char>('0' + date.Day % 10);
    out[2] = '.';
    out[3] = static_cast<char>('0' + date.Month / 10 % 10);
    out[4] = static_cast<char>('0' + date.Month % 10);
    out[5] = '.';
    out[6] = static_cast<char>('0' + y / 10);
    out[7] = static_cast<char>('0' + y % 10);
    out[8] = '\0';
    return std::string(out, 8);
}

}  // namespace quorvel
