// The process's allocation function, for a program that takes large blocks in large pages
// (foundation::prepareMemoryForBulkData): linked into that program alone. The array and
// no-throw forms call it; the standard deallocation functions free what malloc gave.

#include "foundation/ProcessMemory.h"

#include <cstdlib>
#include <new>

// The address sanitizer brings its own allocation functions, which must stay in place.
#if !defined(__SANITIZE_ADDRESS__)
void *operator new(std::size_t size)
{
    if (size == 0)
        size = 1;
    void *block;
    while (!(block = std::malloc(size))) {
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
    foundation::blockAllocated(block, size);
    return block;
}
#endif
