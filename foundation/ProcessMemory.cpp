#include "foundation/ProcessMemory.h"

#include <malloc.h>

namespace foundation {

void keepFreedMemoryForReuse()
{
    // A window that receives a flood grows its view's text and styles again and again, each
    // time into a new, larger block. With the allocator's defaults blocks that large each
    // come fresh from the system and go back to it when freed, so every growth faults in
    // every page of the new block, which on a busy machine costs several times the copy
    // itself. Taken from the heap, a growth mostly reuses pages the process already holds
    // (the blocks freed before it), and so does the next window's flood. The bound on free
    // heap kept keeps a program that once held much from holding it for good.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
}

} // namespace foundation
