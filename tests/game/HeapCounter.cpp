/*
 * Replaces every form of the global operator new and delete so that each allocation passes through
 * Allocate and Free, which keep two atomic running totals: live bytes, measured by _msize of the
 * malloc block, and live blocks. The aligned forms take a larger plain block and keep its start in
 * the word just below the address they return, so FreeAligned can find it again. LiveNewBytes and
 * LiveNewBlocks read the totals. BusyHeapBytes is a separate count that walks every heap of the
 * process.
 */
#include "HeapCounter.h"

#include <windows.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long long> g_liveBytes{0};
std::atomic<long long> g_liveBlocks{0};

void* Allocate(std::size_t size)
{
    // A zero-byte request still gets a real block, so new never returns null for size 0. The count
    // adds _msize, the block's actual size, so Free subtracts exactly the same amount whatever
    // size a sized delete reports.
    void* p = std::malloc(size ? size : 1);
    if (p)
    {
        g_liveBytes += static_cast<long long>(_msize(p));
        ++g_liveBlocks;
    }
    return p;
}

void Free(void* p) noexcept
{
    if (!p)
        return;
    g_liveBytes -= static_cast<long long>(_msize(p));
    --g_liveBlocks;
    std::free(p);
}

// Over-aligned blocks: a plain block with room to align, the block's start kept just below the
// aligned address.
void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    const size_t a = static_cast<size_t>(alignment);
    // Worked case: size 40, alignment 64 and 8-byte pointers ask for 112 bytes. A block at 0x1000
    // gives a start of 0x1008, which rounds up to 0x1040. The word at 0x1038 holds 0x1000, and
    // 0x1040 + 40 still ends inside the block at 0x1070. The mask works because these operators
    // always get a power of two.
    void* block = Allocate(size + a + sizeof(void*));
    if (!block)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block) + sizeof(void*);
    void* aligned = reinterpret_cast<void*>((start + a - 1) & ~(uintptr_t(a) - 1));
    // The extra sizeof(void*) keeps this slot inside the block even when the block start is
    // already aligned.
    static_cast<void**>(aligned)[-1] = block;
    return aligned;
}

void FreeAligned(void* p, std::align_val_t) noexcept
{
    // Aligned memory is freed through the stored block start, the pointer malloc returned, not
    // through the aligned address.
    if (p)
        Free(static_cast<void**>(p)[-1]);
}
}   // namespace

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    // Failure throws at once; the nothrow forms return null instead.
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Free(p);
}
void operator delete[](void* p) noexcept
{
    Free(p);
}
// The size is ignored: Free takes the amount from _msize.
void operator delete(void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = AllocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment);
}
void operator delete(void* p, std::align_val_t alignment) noexcept
{
    FreeAligned(p, alignment);
}
void operator delete[](void* p, std::align_val_t alignment) noexcept
{
    FreeAligned(p, alignment);
}
void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept
{
    FreeAligned(p, alignment);
}
void operator delete[](void* p, std::size_t, std::align_val_t alignment) noexcept
{
    FreeAligned(p, alignment);
}
void operator delete(void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    FreeAligned(p, alignment);
}
void operator delete[](void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    FreeAligned(p, alignment);
}

long long LiveNewBytes()
{
    return g_liveBytes.load();
}

long long LiveNewBlocks()
{
    return g_liveBlocks.load();
}

size_t BusyHeapBytes()
{
    // A fixed list: the count must not allocate what it counts.
    HANDLE heaps[256];
    // The call returns the total number of heaps. More than 256 means the list is incomplete, so 0
    // is returned rather than a partial sum.
    const DWORD listed = GetProcessHeaps(256, heaps);
    if (listed == 0 || listed > 256)
        return 0;
    size_t busy = 0;
    for (DWORD i = 0; i < listed; ++i)
    {
        // A heap that cannot be locked is skipped, and its bytes are left out of the sum.
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        // A null lpData starts the walk at the heap's first entry.
        entry.lpData = nullptr;
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                busy += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return busy;
}
