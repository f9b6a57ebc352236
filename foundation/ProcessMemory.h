#pragma once

#include <cstddef>

namespace foundation {

// Sets how the process takes memory from the system and gives it back: blocks up to 96 MiB
// come from the heap, up to 128 MiB of free heap stay with the process for reuse, and the
// pages of large blocks of the C++ containers are asked for as large pages. The program
// sets it once at its start, before anything is allocated in bulk. The large pages need the
// process's allocation function of the target foundation_large_pages (an object library):
// a program links it to take part.
void prepareMemoryForBulkData();

// What that allocation function does with a block malloc gave it: a large one asks for
// large pages once the process was prepared.
void blockAllocated(void *block, std::size_t size);

} // namespace foundation
