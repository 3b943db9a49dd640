// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a failing comparison shows the values the tests compare: an entry as
// its fields, a date as a date, Qt's strings, dates and geometry as text,
// a modal result by its name. GoogleTest would print them as the bytes of
// the object. Every test file that compares such values includes this
// header, so each value prints one way in a whole test program; the Qt
// part is there only in the programs built with Qt.
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "AddressEntry.h"
#include "Birthday.h"
#include "FileIdentity.h"

namespace quorvel::test {

// A text in quotes; control characters as \xHH, so a tab or a line end in
// a field shows. Other bytes go out as they are: Windows-1252 bytes of an
// entry are escaped by PrintBytes.
inline void PrintQuoted(std::string_view text, std::ostream* os, bool escapeHigh) {
    *os << '"';
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || (escapeHigh && b >= 0x80)) {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", b);
            *os << code;
        } else {
            if (c == '"' || c == '\\') *os << '\\';
            *os << c;
        }
    }
    *os << '"';
}

}  // namespace quorvel::test

namespace quorvel {

// {"Maier", "Bernd", ...}: the fields in column order, Windows-1252 bytes
// above 0x7F as \xHH; a field too long to read shows its start and its
// length.
inline void PrintTo(const AddressEntry& e, std::ostream* os) {
    constexpr size_t kShown = 80;
    *os << '{';
    for (int i = 0; i < FieldCount; ++i) {
        if (i > 0) *os << ", ";
        const std::string& field = e.Field(i);
        test::PrintQuoted(std::string_view(field).substr(0, kShown), os, true);
        if (field.size() > kShown) *os << "... (" << field.size() << " bytes)";
    }
    *os << '}';
}

inline void PrintTo(const Date& d, std::ostream* os) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    *os << text;
}

inline void PrintTo(DateOrder order, std::ostream* os) {
    *os << (order == DateOrder::DMY ? "DMY" : order == DateOrder::MDY ? "MDY" : "YMD");
}

inline void PrintTo(const FileIdentity& f, std::ostream* os) {
    if (!f.Known) {
        *os << "{unknown}";
        return;
    }
    if (!f.Exists) {
        *os << "{no file}";
        return;
    }
    *os << "{device " << f.Device << ", inode " << f.Inode << ", " << f.Size << " bytes, modified "
        << f.ModifiedSeconds << "." << f.ModifiedNanoseconds << "}";
}

}  // namespace quorvel

#if defined(QT_CORE_LIB)
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

inline void PrintTo(const QString& s, std::ostream* os) { quorvel::test::PrintQuoted(s.toStdString(), os, false); }
inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("(no date)"));
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ',' << p.y() << ')'; }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << 'x' << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
#endif

#if defined(QT_GUI_LIB)
#include <QImage>
#include <QKeySequence>

inline void PrintTo(const QKeySequence& k, std::ostream* os) {
    *os << '"' << k.toString(QKeySequence::PortableText).toStdString() << '"';
}
// Its size and format, and a hash of its pixels, so two images that differ
// print differently.
inline void PrintTo(const QImage& image, std::ostream* os) {
    *os << "QImage " << image.width() << 'x' << image.height() << " format " << int(image.format()) << " pixels #"
        << std::hex << qHashBits(image.constBits(), size_t(image.sizeInBytes())) << std::dec;
}
#endif

#if defined(QT_WIDGETS_LIB)
#include "ModalResult.h"

namespace quorvel {
inline void PrintTo(ModalResult r, std::ostream* os) {
    *os << (r == ModalResult::OK ? "ModalResult::OK" : r == ModalResult::Cancel ? "ModalResult::Cancel" : "ModalResult")
        << " (" << int(r) << ')';
}
}  // namespace quorvel
#endif
