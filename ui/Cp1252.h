// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where Windows-1252 bytes and Qt strings meet.
#include <QString>
#include <string>
#include <string_view>

namespace quorvel {

// The five bytes Windows-1252 leaves undefined: 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D. They have no glyph of their own.
bool Cp1252Undefined(unsigned char byte);

// Every byte maps to one character; the undefined bytes map to the C1
// controls of the same value, so decoding and encoding give back every byte.
QString FromCp1252(std::string_view bytes);

// The index of the first character of `text` that Windows-1252 cannot
// hold, or -1 when it holds them all: one ToCp1252 would turn into "?", or
// the character of one of the five undefined bytes, which no keyboard or
// other program gives as a character of that code page. A character outside
// the BMP counts at its first half.
qsizetype FirstUnencodable(const QString& text);

// Characters Windows-1252 cannot hold become "?" (never 0x1A, which would
// end the data when the file is read back).
std::string ToCp1252(const QString& text);

}  // namespace quorvel
