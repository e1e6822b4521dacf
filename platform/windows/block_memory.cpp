// Kestrov — memory for the large blocks a run reads and writes, on
// Windows: the ordinary heap (large pages there need a privilege that users
// do not have).

#include "block_memory.h"

namespace Kestrov::Platform {

void* AllocateBlockMemory(std::size_t size) {
    return ::operator new(size, std::nothrow);
}

void FreeBlockMemory(void* memory, std::size_t) {
    ::operator delete(memory);
}

} // namespace Kestrov::Platform
