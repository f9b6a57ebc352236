#pragma once

namespace foundation {

// Sets how the process takes memory from the system and gives it back: blocks up to 64 MiB
// come from the heap, and up to 128 MiB of free heap stay with the process for reuse. The
// program sets it once at its start, before anything is allocated in bulk.
void keepFreedMemoryForReuse();

} // namespace foundation
