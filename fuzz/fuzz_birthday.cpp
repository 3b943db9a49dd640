// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes in: the first chooses the date order, the second the separator,
// the next two the current year (1..9999); the rest is the birthday text.
// StrToDate must give a real date or throw EConvertError with its message;
// any other outcome is a failure. A text it accepts with a one- or
// two-digit year must land in the 100 years that end with the current
// year. Every date it gives must turn into "dd.mm.yy" and, where that year
// lies in the window, back into the same date.
#include <cstdint>
#include <string>
#include <string_view>

#include "Birthday.h"
#include "Errors.h"
#include "FuzzSupport.h"

using namespace quorvel;

namespace {

// The year digits of an accepted text: the digits of its third number (the
// first under year-month-day); 0 when it has only two numbers (no year).
int YearDigits(std::string_view text, DateOrder order, char separator) {
    size_t at = 0;
    int digits[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        while (at < text.size() && text[at] == ' ') ++at;
        int value = 0;
        while (at < text.size() && value < 1000 && text[at] >= '0' && text[at] <= '9') {
            value = value * 10 + (text[at] - '0');
            ++digits[count];
            ++at;
        }
        ++count;
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size() || text[at] != separator) break;
        ++at;
    }
    if (count < 3) return 0;
    return order == DateOrder::YMD ? digits[0] : digits[2];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    static const DateOrder kOrders[] = {DateOrder::DMY, DateOrder::MDY, DateOrder::YMD};
    const DateOrder order = kOrders[data[0] % 3];
    const char separator = static_cast<char>(data[1]);
    const int currentYear = 1 + (data[2] | data[3] << 8) % 9999;
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

    Date date;
    try {
        date = StrToDate(text, order, separator, currentYear);
    } catch (const EConvertError& e) {
        FUZZ_CHECK(e.Message() == "'" + std::string(text) + "' ist kein g\xFCltiges Datum");
        return 0;
    }
    // The date exists in the Gregorian calendar, checked here on its own
    // terms rather than by the parser's own check.
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    FUZZ_CHECK(date.Year >= 1 && date.Year <= 9999 && date.Month >= 1 && date.Month <= 12);
    const bool leap = (date.Year % 4 == 0 && date.Year % 100 != 0) || date.Year % 400 == 0;
    FUZZ_CHECK(date.Day >= 1 && date.Day <= kDays[date.Month - 1] + (date.Month == 2 && leap ? 1 : 0));

    const int yearDigits = YearDigits(text, order, separator);
    if (yearDigits == 0) {
        FUZZ_CHECK(date.Year == currentYear);
    } else if (yearDigits <= 2) {
        FUZZ_CHECK(date.Year > currentYear - 100 && date.Year <= currentYear);
    }

    const std::string back = DateToBirthday(date);
    FUZZ_CHECK(back.size() == 8 && back[2] == '.' && back[5] == '.');
    for (int i : {0, 1, 3, 4, 6, 7}) FUZZ_CHECK(back[i] >= '0' && back[i] <= '9');
    if (date.Year > currentYear - 100 && date.Year <= currentYear)
        FUZZ_CHECK(StrToDate(back, DateOrder::DMY, '.', currentYear) == date);
    return 0;
}
