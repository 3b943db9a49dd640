// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows-1252 table held against one kept apart from ours: the C
// library's converter (iconv, "CP1252"), which knows every defined byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <iconv.h>

#include "Cp1252.h"
#include "../PrintTo.h"

namespace {

// The character iconv decodes `byte` to, or 0 where it has none.
char32_t IconvDecoded(iconv_t cd, unsigned char byte) {
    char in[1] = {static_cast<char>(byte)};
    char32_t out[2] = {};
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return 0;
    return out[0];
}

}  // namespace

TEST(Cp1252, EveryDefinedByteIsTheCharacterAnIndependentTableGives) {
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "no CP1252 in the C library's converters";
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        const char32_t expected = IconvDecoded(cd, byte);
        const std::string one(1, static_cast<char>(byte));
        const QString ours = quorvel::FromCp1252(one);
        ASSERT_EQ(ours.size(), 1) << std::hex << b;
        if (expected == 0 && b != 0) {
            // undefined there too: ours keeps the byte as the C1 control
            EXPECT_TRUE(quorvel::Cp1252Undefined(byte)) << std::hex << b;
            EXPECT_EQ(ours.at(0).unicode(), b) << std::hex << b;
            continue;
        }
        ++defined;
        EXPECT_FALSE(quorvel::Cp1252Undefined(byte)) << std::hex << b;
        EXPECT_EQ(static_cast<char32_t>(ours.at(0).unicode()), expected) << "byte 0x" << std::hex << b;
        // and back: the character is that byte again
        EXPECT_EQ(quorvel::ToCp1252(QString(QChar(static_cast<char16_t>(expected)))), one) << std::hex << b;
    }
    iconv_close(cd);
    EXPECT_EQ(defined, 251);
}
