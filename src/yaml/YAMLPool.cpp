// The block store of the nodes (see YAMLPool.h).
#include "YAMLPool.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Under the address sanitizer every allocation is its own, so that a node used after its release
// is caught.
#if defined(__SANITIZE_ADDRESS__)
#define MDYAML_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MDYAML_POOL_OFF 1
#endif
#endif

namespace Orvane::YAML::NodePool {

#ifdef MDYAML_POOL_OFF

void* Allocate(std::size_t bytes) { return ::operator new(bytes); }
void Free(void* p) noexcept { ::operator delete(p); }
std::size_t BytesInUse() noexcept { return 0; }
std::size_t BytesKept() noexcept { return 0; }
std::size_t PeakBytesInUse() noexcept { return 0; }
void ResetPeak() noexcept {}

#else

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kBlocksPerSlab = 32; // blocks are mapped 2 MiB at a time
constexpr std::size_t kHeader = 16;
// Free blocks beyond this many bytes are kept with their pages given over to the kernel, which
// takes them back only when memory runs short.
constexpr std::size_t kKeptInPlace = 256u * 1024 * 1024;
// While a thread cuts from a block, its count carries this bias: the block cannot be released
// under the thread, whose own allocations are added when it moves on to the next block.
constexpr std::uint32_t kCurrent = 1u << 31;

struct TBlock {
    std::atomic<std::uint32_t> Live; // allocations not yet freed (plus the bias while current)
};
static_assert(sizeof(TBlock) <= kHeader);

struct TStore {
    std::mutex Lock;
    std::vector<TBlock*> Free;
    std::atomic<std::size_t> InUse{0}; // blocks handed out
    std::atomic<std::size_t> Peak{0};
};

// Never destroyed: nodes may still be freed while the program's statics are torn down.
TStore& Store()
{
    static TStore* const store = new TStore;
    return *store;
}

TBlock* TakeBlock()
{
    TStore& s = Store();
    std::lock_guard<std::mutex> lock(s.Lock);
    if (s.Free.empty()) {
        // a slab aligned to the block size: map one block more and cut the ends off
        const std::size_t size = kBlocksPerSlab * kBlock;
        void* raw = mmap(nullptr, size + kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kBlock - 1) & ~(std::uintptr_t(kBlock) - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        if (const std::uintptr_t end = start + size + kBlock; end > aligned + size)
            munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
        s.Free.reserve(s.Free.size() + kBlocksPerSlab);
        for (std::size_t i = kBlocksPerSlab; i-- > 0;)
            s.Free.push_back(reinterpret_cast<TBlock*>(aligned + i * kBlock));
    }
    TBlock* b = s.Free.back();
    s.Free.pop_back();
    const std::size_t inUse = s.InUse.fetch_add(1, std::memory_order_relaxed) + 1;
    if (inUse > s.Peak.load(std::memory_order_relaxed))
        s.Peak.store(inUse, std::memory_order_relaxed);
    return b;
}

void ReleaseBlock(TBlock* b) noexcept
{
    TStore& s = Store();
    std::lock_guard<std::mutex> lock(s.Lock);
    --s.InUse;
    try {
        s.Free.push_back(b);
    } catch (...) {
        munmap(b, kBlock); // no room to note it: give it back to the kernel
        return;
    }
#ifdef MADV_FREE
    if (s.Free.size() * kBlock > kKeptInPlace)
        madvise(b, kBlock, MADV_FREE);
#endif
}

struct TCursor {
    TBlock* Block = nullptr;
    std::size_t Offset = 0;
    std::uint32_t Cut = 0; // allocations cut from Block so far

    void Retire() noexcept
    {
        if (!Block)
            return;
        // drop the bias, add the allocations cut: whoever brings the count to 0 releases
        const std::uint32_t drop = kCurrent - Cut;
        if (Block->Live.fetch_sub(drop, std::memory_order_acq_rel) == drop)
            ReleaseBlock(Block);
        Block = nullptr;
    }
    ~TCursor() { Retire(); }
};

thread_local TCursor tCursor;

TBlock* BlockOf(void* p) noexcept
{
    return reinterpret_cast<TBlock*>(reinterpret_cast<std::uintptr_t>(p) & ~(std::uintptr_t(kBlock) - 1));
}

} // namespace

void* Allocate(std::size_t bytes)
{
    const std::size_t n = (bytes + 7) & ~std::size_t(7);
    TCursor& c = tCursor;
    if (!c.Block || c.Offset + n > kBlock) {
        c.Retire();
        TBlock* b = TakeBlock();
        b->Live.store(kCurrent, std::memory_order_relaxed);
        c.Block = b;
        c.Offset = kHeader;
        c.Cut = 0;
    }
    void* p = reinterpret_cast<char*>(c.Block) + c.Offset;
    c.Offset += n;
    ++c.Cut;
    return p;
}

void Free(void* p) noexcept
{
    if (!p)
        return;
    TBlock* b = BlockOf(p);
    if (b->Live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ReleaseBlock(b);
}

std::size_t BytesInUse() noexcept
{
    // the room still free at the end of this thread's block is not in use yet
    const TCursor& c = tCursor;
    const std::size_t free = c.Block ? kBlock - c.Offset : 0;
    return Store().InUse.load(std::memory_order_relaxed) * kBlock - free;
}

std::size_t PeakBytesInUse() noexcept
{
    return Store().Peak.load(std::memory_order_relaxed) * kBlock;
}

void ResetPeak() noexcept
{
    TStore& s = Store();
    s.Peak.store(s.InUse.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

std::size_t BytesKept() noexcept
{
    TStore& s = Store();
    std::lock_guard<std::mutex> lock(s.Lock);
    return s.Free.size() * kBlock;
}

#endif

} // namespace Orvane::YAML::NodePool
