// SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "BigMemory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace quorvel {

namespace {

constexpr size_t kHuge = size_t(2) << 20;   // the huge page size of x86-64 and arm64
constexpr size_t kThreshold = kHuge;        // smaller blocks come from malloc

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void* BigAlloc(size_t bytes) {
    if (bytes < kThreshold) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    // Map one huge page more than needed and trim, so the block starts on a
    // huge page boundary and every part of it can be a huge page.
    const size_t size = RoundUp(bytes, kHuge);
    void* raw = ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, kHuge);
    if (aligned > start) ::munmap(raw, aligned - start);
    const uintptr_t end = start + size + kHuge;
    if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
    void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only the huge pages that lie wholly within the bytes asked for: a
    // huge page is resident as a whole once touched, so one that the block
    // merely reaches into would count up to 2 MiB the block never uses.
    ::madvise(p, bytes / kHuge * kHuge, MADV_HUGEPAGE);
#endif
    return p;
}

void BigTrim(void* p, size_t bytes, size_t keep) noexcept {
    if (p == nullptr || bytes < kThreshold || keep >= bytes) return;
    constexpr size_t kPage = 4096;
    const uintptr_t start = RoundUp(reinterpret_cast<uintptr_t>(p) + keep, kPage);
    const uintptr_t end = reinterpret_cast<uintptr_t>(p) + RoundUp(bytes, kHuge);
    if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

void BigFree(void* p, size_t bytes) noexcept {
    if (p == nullptr) return;
    if (bytes < kThreshold) {
        std::free(p);
        return;
    }
    ::munmap(p, RoundUp(bytes, kHuge));
}

}  // namespace quorvel
