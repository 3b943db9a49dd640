// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fields far longer than any address can hold come only from files the
// program did not write. Qt lays out the whole text of a cell or an edit box
// at every paint, and a field of megabytes would freeze the window for
// seconds to minutes; these limits keep it responsive without changing a
// byte of such a field.
#include <cstddef>

namespace quorvel {

// The most characters of a field a cell or a box shows: wider than any screen.
constexpr size_t kShownCharacters = 4096;
// A longer field is shown in part and cannot be edited: its box in the data
// dialog is read-only and gives back the field as it was, and a name this
// long is not renamed in place.
constexpr size_t kLongestEditable = 65536;

}  // namespace quorvel
