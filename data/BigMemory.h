// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory for the list's large arrays (field bytes, row records, sort keys).
//
// On these systems the first touch of each fresh 4 KiB page is what makes
// large arrays slow to fill, far more than copying the bytes. Blocks of a few
// MiB and more are therefore asked for in huge pages where the system
// supports them, which cuts the number of first touches by a factor of 512.
// The memory is never shared and never maps a file.
#include <cstddef>
#include <new>

namespace quorvel {

// At least `bytes` bytes, aligned for any type; never null (throws
// std::bad_alloc). Free with BigFree and the same `bytes`.
void* BigAlloc(size_t bytes);
void BigFree(void* p, size_t bytes) noexcept;
// Gives the memory of a block from BigAlloc after its first `keep` bytes
// back to the system, where it can; the block stays usable, reading zeros
// there.
void BigTrim(void* p, size_t bytes, size_t keep) noexcept;

// A standard allocator over BigAlloc, for vectors that grow large.
template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(BigAlloc(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { BigFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BigAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const BigAllocator<U>&) const { return false; }
};

}  // namespace quorvel
