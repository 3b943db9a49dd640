// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks the processor for the memory at `p` ahead of its use. The list's
// bytes lie all over its store, so the sort and the file writer, which go
// through the rows in an order they know in advance, ask for a later row's
// bytes while they work on this one's.

namespace quorvel {

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace quorvel
