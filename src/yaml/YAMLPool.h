// The store of the library's nodes and of their entry arrays.
//
// Small allocations (nodes with their reference counts, the entry arrays of collections, mapping
// keys) are cut one after another from blocks of 64 KiB, so a load makes no call to malloc per
// node and the release of a document is one counter step per node. A block goes back to the
// store when the last allocation cut from it is freed; the store keeps its free blocks for the
// next load (beyond a bound it lets the kernel take their pages when memory runs short), so
// loading a file again does not pay the kernel's page faults for memory it has just given back.
//
// An allocation knows its block from its address (blocks are aligned to their size), so the
// allocator carries no state: a node cut from the blocks of one document may be held, moved into
// another document or outlive its document; its block stays until it is freed. Any thread may
// allocate (each cuts from a block of its own) and free.
#pragma once

#include <cstddef>
#include <new>

namespace Orvane::YAML {

namespace NodePool {

// Allocations up to this size come from the blocks; larger ones from operator new.
inline constexpr std::size_t MaxPooled = 2048;

void* Allocate(std::size_t bytes);         // bytes <= MaxPooled
void Free(void* p) noexcept;               // p from Allocate
// Bytes of the blocks that hold at least one allocation (the store's share of the heap), and
// bytes of the free blocks the store keeps.
std::size_t BytesInUse() noexcept;
std::size_t BytesKept() noexcept;
// The most bytes in use since the last ResetPeak (for the memory benchmarks).
std::size_t PeakBytesInUse() noexcept;
void ResetPeak() noexcept;

} // namespace NodePool

// A stateless allocator over the store, for std::allocate_shared and the collections' arrays.
template <typename T>
struct TNodeAllocator {
    using value_type = T;
    TNodeAllocator() noexcept = default;
    template <typename U>
    TNodeAllocator(const TNodeAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= 8, "the store aligns to 8 bytes");
        if (n > NodePool::MaxPooled / sizeof(T))
            return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(NodePool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n > NodePool::MaxPooled / sizeof(T))
            ::operator delete(p);
        else
            NodePool::Free(p);
    }
    template <typename U>
    friend bool operator==(const TNodeAllocator&, const TNodeAllocator<U>&) noexcept
    {
        return true;
    }
};

} // namespace Orvane::YAML
