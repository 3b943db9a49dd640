// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a field of the address file may hold, and the code page its bytes
// are in (Windows-1252). The one rule for both: the reader's bytes and the
// characters a user types or pastes.
#include <cstddef>
#include <string_view>

namespace quorvel {

// 0x80..0x9F of Windows-1252; the bytes below and above stand for the
// characters of the same value. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90 and 0x9D) stand for the C1 control of
// the same value, so every byte has a character and back.
inline constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The character a byte stands for.
inline char32_t Cp1252Character(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char32_t(byte);
}

// The byte that stands for `c`, or -1 when the code page has none.
int Cp1252Byte(char32_t c);

// The five undefined bytes. They have no glyph of their own.
bool Cp1252Undefined(unsigned char byte);

// Why the address file cannot give a character back as it was typed.
enum class Unkept {
    None,
    Comma,            // it would split the field in two
    Control,          // below U+0020: a line end would end the line, a 0x1A
                      // at a line's start ends the data, and no other
                      // (a tab among them) belongs in an address
    OutsideCodePage,  // no byte of the code page stands for it, or only one
                      // of the five undefined ones, which no keyboard or
                      // other program gives as a character of the code page
};
Unkept UnkeptCharacter(char32_t c);

// The position of the first byte in a field's bytes that the file cannot
// give back as it was written (a comma or a control byte, as above), or
// npos. Bytes the code page leaves undefined came from a file and go back
// to it as they were.
size_t FirstUnkeptByte(std::string_view field);

}  // namespace quorvel
