// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order of the list: unsigned byte order of one field, shorter first
// on a common start, times the direction.
#include <string_view>

#include "DocumentState.h"

namespace quorvel {

// Negative: a before b; zero: equal for the order; positive: a after b.
// Keys are compared as unsigned bytes; a text that is the start of a longer
// one comes first. The result is multiplied by `direction` (+1 or -1).
int CompareKeys(std::string_view a, std::string_view b, int direction);

// A click on the header of column i: the same column flips the direction,
// another column sorts by it ascending. Only changes the state.
void ColumnClick(SortState& sort, int column);

}  // namespace quorvel
