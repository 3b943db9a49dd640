// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What a field may hold: one rule for the bytes a file gives and the
// characters a user types, over the code page's table.
#include <gtest/gtest.h>

#include <string>

#include "FieldText.h"

namespace {

using quorvel::Unkept;

TEST(FieldText, EveryByteHasACharacterAndBack) {
    for (int b = 0; b < 256; ++b) {
        const char32_t c = quorvel::Cp1252Character(static_cast<unsigned char>(b));
        EXPECT_EQ(quorvel::Cp1252Byte(c), b) << std::hex << b;
    }
    EXPECT_EQ(quorvel::Cp1252Character(0x80), U'\u20AC');
    EXPECT_EQ(quorvel::Cp1252Byte(U'\u0131'), -1);
    EXPECT_EQ(quorvel::Cp1252Byte(U'\U0001F600'), -1);
}

TEST(FieldText, WhatAFieldCannotKeepAndWhy) {
    const struct { char32_t c; Unkept why; } cases[] = {
        {U'a', Unkept::None},      {U' ', Unkept::None},        {U'\u00E4', Unkept::None},
        {U'\u20AC', Unkept::None}, {U'\u0178', Unkept::None},   {0x7F, Unkept::None},
        {U',', Unkept::Comma},     {U'\t', Unkept::Control},    {U'\n', Unkept::Control},
        {U'\r', Unkept::Control},  {0x1A, Unkept::Control},     {0x00, Unkept::Control},
        {0x1F, Unkept::Control},   {0x81, Unkept::OutsideCodePage}, {0x9D, Unkept::OutsideCodePage},
        {0x0131, Unkept::OutsideCodePage}, {0x2028, Unkept::OutsideCodePage}, {0x1F600, Unkept::OutsideCodePage},
    };
    for (const auto& c : cases) EXPECT_EQ(quorvel::UnkeptCharacter(c.c), c.why) << std::hex << unsigned(c.c);
}

// The bytes of a field from a file: a comma or a control byte cannot be
// given back; the five undefined bytes came from a file and go back to it.
TEST(FieldText, TheFirstByteAFileCannotGiveBack) {
    const struct { std::string field; size_t at; } cases[] = {
        {"", std::string::npos},        {"M\xFC" "ller", std::string::npos}, {"x\x81\x8D\x8F\x90\x9Dy", std::string::npos},
        {"Komma, Test", 5},             {"\tTab", 0},                      {"Zeile\r\n", 5},
        {"x\x1A", 1},                   {std::string("a\0b", 3), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(quorvel::FirstUnkeptByte(c.field), c.at) << c.field;
}

}  // namespace
