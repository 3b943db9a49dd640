// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where Windows-1252 bytes and Qt strings meet; the code
// page's table is the data layer's (FieldText.h).
#include <QString>
#include <string>
#include <string_view>

#include "FieldText.h"

namespace quorvel {

// Every byte maps to one character; the undefined bytes map to the C1
// controls of the same value, so decoding and encoding give back every byte.
QString FromCp1252(std::string_view bytes);

// Characters Windows-1252 cannot hold become "?" (never 0x1A, which would
// end the data when the file is read back).
std::string ToCp1252(const QString& text);

}  // namespace quorvel
