#include "foundation/ProcessMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace {

std::atomic<bool> g_largePages{false};

// A view's text grows into ever larger blocks, each filled at once as it is taken: the copy
// of what it held and the new room zeroed. With the system's small pages that first touch
// faults once every 4 KiB, which for a block of tens of MiB keeps the user interface busy for
// hundreds of milliseconds (far longer on a virtual machine, where a fault is dear). Large
// pages fault once every 2 MiB. The kernel gives them to the ranges that ask (its usual
// setting), and only whole, aligned ones: the block's edges keep small pages.
constexpr std::size_t kLargeBlock = 4u << 20;
constexpr std::uintptr_t kLargePage = 2u << 20;

} // namespace

namespace foundation {

void prepareMemoryForBulkData()
{
    // A window that receives a flood grows its view's text and styles again and again, each
    // time into a new, larger block. With the allocator's defaults blocks that large each
    // come fresh from the system and go back to it when freed, so every growth faults in
    // every page of the new block, which on a busy machine costs several times the copy
    // itself. Taken from the heap, a growth mostly reuses pages the process already holds
    // (the blocks freed before it), and so does the next window's flood; the largest block a
    // view takes (its bound on text and a half) comes from the heap too. The bound on free
    // heap kept keeps a program that once held much from holding it for good.
    mallopt(M_MMAP_THRESHOLD, 96 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    // What must still be faulted in, faults in large pages.
    g_largePages.store(true, std::memory_order_relaxed);
}

void blockAllocated(void *block, std::size_t size)
{
    if (size < kLargeBlock || !g_largePages.load(std::memory_order_relaxed))
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t to = (start + size) & ~(kLargePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE); // a hint: failure changes nothing
}

} // namespace foundation
