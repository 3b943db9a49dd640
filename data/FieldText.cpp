// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FieldText.h"

namespace quorvel {
namespace {

// A comma or a control byte: what splits a field, ends a line or the data.
bool SplitsOrEnds(char32_t c) { return c == U',' || c < 0x20; }

}  // namespace

int Cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return 0x80 + i;
    return -1;
}

bool Cp1252Undefined(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80] == byte; }

Unkept UnkeptCharacter(char32_t c) {
    if (c == U',') return Unkept::Comma;
    if (SplitsOrEnds(c)) return Unkept::Control;
    const int byte = Cp1252Byte(c);
    if (byte < 0 || Cp1252Undefined(static_cast<unsigned char>(byte))) return Unkept::OutsideCodePage;
    return Unkept::None;
}

size_t FirstUnkeptByte(std::string_view field) {
    for (size_t i = 0; i < field.size(); ++i)
        if (SplitsOrEnds(static_cast<unsigned char>(field[i]))) return i;
    return std::string_view::npos;
}

}  // namespace quorvel
