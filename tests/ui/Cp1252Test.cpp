// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "Cp1252.h"
#include "../PrintTo.h"

using quorvel::FromCp1252;
using quorvel::ToCp1252;

// Checks the conversion between Windows-1252 bytes and QString: all 256 byte values come back
// unchanged, characters the code page lacks turn into question marks, and exactly five bytes count
// as undefined.
TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = FromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToCp1252(text), all);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0xE4), QChar(0x00E4));
}

TEST(Cp1252, CharactersOutsideBecomeQuestionMarks) {
    // The emoji takes two UTF-16 units in the QString, yet must give a single question mark.
    EXPECT_EQ(ToCp1252(QString::fromUtf8("Stra\xC3\x9F" "e \xE2\x82\xAC \xE2\x98\x83 \xF0\x9F\x98\x80")),
              std::string("Stra\xDF" "e \x80 ? ?"));
}

TEST(Cp1252, FiveBytesAreUndefined) {
    std::string undefined;
    for (int b = 0; b < 256; ++b)
        if (quorvel::Cp1252Undefined(static_cast<unsigned char>(b))) undefined.push_back(static_cast<char>(b));
    EXPECT_EQ(undefined, "\x81\x8D\x8F\x90\x9D");
}
