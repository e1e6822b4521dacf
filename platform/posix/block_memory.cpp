// Kestrov — memory for the large blocks a run reads and writes, on
// POSIX systems: anonymous mappings aligned to, and made of, huge pages
// where the system has them (Linux's transparent huge pages).

#include "block_memory.h"

#include <cstdint>

#include <sys/mman.h>

namespace Kestrov::Platform {

namespace {

constexpr std::size_t HugePage = HugePageBytes;

std::size_t MappedSize(std::size_t size) {
    return (size + HugePage - 1) / HugePage * HugePage;
}

} // namespace

void* AllocateBlockMemory(std::size_t size) {
    const std::size_t mapped = MappedSize(size);
    if (mapped < size)
        return nullptr;
    // Room to find a huge page's boundary in; what lies outside goes back.
    void* reserved = ::mmap(nullptr, mapped + HugePage, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start)
        (void)::munmap(reserved, aligned - start);
    if (const std::size_t after = HugePage - (aligned - start); after > 0)
        (void)::munmap(reinterpret_cast<void*>(aligned + mapped), after);
    void* memory = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only a wish: without huge pages the memory is ordinary pages.
    (void)::madvise(memory, mapped, MADV_HUGEPAGE);
#endif
    return memory;
}

void FreeBlockMemory(void* memory, std::size_t size) {
    (void)::munmap(memory, MappedSize(size));
}

} // namespace Kestrov::Platform
