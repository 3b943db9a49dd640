// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the text boxes refuse, in the user's words: the data dialog's boxes
// and the list's rename editor refuse what the address file cannot keep
// (the rule is the data layer's, FieldText.h) with one message.
#include <QString>

class QLineEdit;

namespace quorvel {

// Refuses text that the address file cannot keep as it stands: a comma, a
// control character or one Windows-1252 cannot hold. Throws ERefusedInput
// with a German message that names the field by `caption` (Windows-1252,
// as the user sees it), shows the character (or names it, where it cannot
// be seen) and says what to do; `at` and `length`, when given, get where
// the character stands in `text` (two for one outside the BMP).
void CheckFieldText(const char* caption, const QString& text, qsizetype* at = nullptr,
                    qsizetype* length = nullptr);

// Tabs and line breaks that reach `box` by a paste (or a drop) become one
// space for each run of them, so the box shows what the file will keep;
// typed text has none.
void TakeBreaksAsSpaces(QLineEdit* box);

}  // namespace quorvel
