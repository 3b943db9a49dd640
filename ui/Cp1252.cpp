// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1252.h"

namespace quorvel {

// Converts between bytes and UTF-16 units one at a time through the data layer's table; only a
// surrogate pair takes two units for one byte.
QString FromCp1252(std::string_view bytes) {
    // Left uninitialized because the loop below writes every position.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(static_cast<char16_t>(Cp1252Character(static_cast<unsigned char>(bytes[i]))));
    return out;
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;  // one character outside the BMP: one "?"
            out.push_back('?');
            continue;
        }
        // The sign is tested on the int, before the cast: where char is signed, 0xE4 would be
        // negative too.
        const int byte = Cp1252Byte(c.unicode());
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

}  // namespace quorvel
