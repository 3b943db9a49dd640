// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>

#include "Errors.h"

using namespace quorvel;

// Codes without a wording of their own fall back to "E/A-Fehler " and the number, as 112 and 32 do
// here.
TEST(Errors, MessagesByCode) {
    // The texts are Windows-1252 bytes, not UTF-8. One literal is split after \xF6 because a hex
    // escape would take the following "ff" as more digits.
    const struct { IOCode code; const char* text; } cases[] = {
        {kFileNotFound, "Datei nicht gefunden"},
        {kPathNotFound, "Ung\xFCltiger Dateiname"},
        {kTooManyOpenFiles, "Zu viele ge\xF6" "ffnete Dateien"},
        {kAccessDenied, "Dateizugriff verweigert"},
        {kDiskFull, "E/A-Fehler 112"},
        {kInUse, "E/A-Fehler 32"},
    };
    for (const auto& c : cases) EXPECT_EQ(EInOutError(c.code).Message(), c.text) << c.code;
}

TEST(Errors, ErrnoMapsToTheTableCodes) {
    // ENOENT alone doesn't say what is missing, so the path decides: /tmp exists, which leaves the
    // file missing (2), while /tmp/no/such/folder does not, which gives 3.
    EXPECT_EQ(IOCodeFromErrno(ENOENT, "/tmp/none.csv"), 2);
    EXPECT_EQ(IOCodeFromErrno(ENOENT, "/tmp/no/such/folder/x.csv"), 3);
    EXPECT_EQ(IOCodeFromErrno(EMFILE), 4);
    EXPECT_EQ(IOCodeFromErrno(EACCES), 5);
    EXPECT_EQ(IOCodeFromErrno(EISDIR), 5);
    EXPECT_EQ(IOCodeFromErrno(ENOSPC), 112);
    EXPECT_EQ(IOCodeFromErrno(EIO), 1117);  // a device error, not errno 5's refused access
    EXPECT_EQ(IOCodeFromErrno(ENOTDIR), 3);
    EXPECT_EQ(IOCodeFromErrno(ENAMETOOLONG), 3);
    EXPECT_EQ(IOCodeFromErrno(ENFILE), 4);
    EXPECT_EQ(IOCodeFromErrno(EPERM), 5);
    EXPECT_EQ(IOCodeFromErrno(EROFS), 5);
    EXPECT_EQ(IOCodeFromErrno(EDQUOT), 112);
    EXPECT_EQ(IOCodeFromErrno(EBUSY), 32);   // in use by another program
    EXPECT_EQ(IOCodeFromErrno(ETXTBSY), 32);
    EXPECT_EQ(IOCodeFromErrno(EEXIST), EEXIST);  // no code of its own: "E/A-Fehler 17"
}

TEST(Errors, FullStopRule) {
    // The last byte decides: '/' (0x2F) and the higher ones here get a stop, '.' (0x2E) and the
    // lower ones don't. \xFC must count as 252, not as a negative char. Empty text stays empty.
    const struct { const char* in; const char* out; } cases[] = {
        {"Datei nicht gefunden", "Datei nicht gefunden."},
        {"E/A-Fehler 112", "E/A-Fehler 112."},
        {"a/", "a/."}, {"a:", "a:."}, {"a?", "a?."}, {"M\xFC", "M\xFC."},
        {"(a)", "(a)"}, {"a!", "a!"}, {"a ", "a "}, {"a.", "a."}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.in), c.out) << c.in;
}
