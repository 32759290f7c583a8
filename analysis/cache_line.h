#pragma once

// Memory of whole cache lines for what worker threads write ray by ray (sums, deposits), so
// that no two threads write to one line: sharing a line costs more than the work itself.

#include <cstddef>
#include <new>
#include <vector>

/// Allocates whole cache lines, so that what one thread writes there shares no line with what
/// another thread reads or writes (sums and deposits are written by every ray).
template <class T> struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::size_t kLine = 64;
    CacheLineAllocator() = default;
    template <class U> CacheLineAllocator(const CacheLineAllocator<U>&) {}
    /// Room for n values, aligned to a line and rounded up to whole lines.
    T* allocate(std::size_t n) {
        const std::size_t bytes = (n * sizeof(T) + kLine - 1) / kLine * kLine;
        return static_cast<T*>(::operator new (bytes, std::align_val_t{kLine}));
    }
    /// Frees what allocate gave.
    void deallocate(T* p, std::size_t) { ::operator delete (p, std::align_val_t{kLine}); }
    friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) = default;
};

/// A vector of whole cache lines.
template <class T> using LineVector = std::vector<T, CacheLineAllocator<T>>;
