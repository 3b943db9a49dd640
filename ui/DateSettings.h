// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock and the regional date settings the data dialog reads birthdays
// under. Both are read at every use, so changed regional settings apply to
// the next birthday read; a window made with others (a test's fixed day,
// another country's format) runs under those.
#include <QDate>
#include <QLocale>
#include <QString>
#include <functional>

namespace quorvel {

struct DateSettings {
    // The system's short date format.
    std::function<QString()> ShortDateFormat = [] { return QLocale::system().dateFormat(QLocale::ShortFormat); };
    // Today's local date.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };
};

}  // namespace quorvel
