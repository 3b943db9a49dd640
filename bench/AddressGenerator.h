// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Realistic address files for the benchmarks: German names with umlauts and
// sharp s as Windows-1252 bytes, streets, "12345 Ort", telephone and mobile
// numbers, "dd.mm.yy" birthdays, e-mail addresses, some empty fields and some
// repeated entries. The same count and seed always give the same bytes, on
// any machine.
#include <cstdint>
#include <string>

namespace quorvel::bench {

// Appends `count` address lines, each ended by CR LF, to `out`. No field
// holds a comma, CR, LF or 0x1A, and the last line has a name, so the file
// reads back as exactly `count` entries and a stable sort by one field gives
// the same order as the placing rule of the reader.
void GenerateAddresses(std::string& out, size_t count, uint64_t seed = 1);

// Writes such a file (replacing it). Returns false when it cannot.
bool WriteAddressFile(const std::string& path, size_t count, uint64_t seed = 1);

}  // namespace quorvel::bench
