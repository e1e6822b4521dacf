// Kestrov — the memory of the large blocks, as the kernel sees it.

#include "block_memory.h"
#include "check.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <memory_resource>
#include <string>

#include <sys/mman.h>
#include <sys/resource.h>

using namespace Kestrov;

namespace {

constexpr std::size_t HugePage = HugePageBytes;

bool Mapped(void* memory, std::size_t size) {
    return ::msync(memory, size, MS_ASYNC) == 0 || errno != ENOMEM;
}

long PageFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The kernel's setting for transparent huge pages: "always", "madvise" or
// "never", the one in brackets; empty without them.
std::string HugePageSetting() {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(file, line);
    const std::size_t open = line.find('['), close = line.find(']');
    return open != std::string::npos && close > open ? line.substr(open + 1, close - open - 1)
                                                     : std::string();
}

} // namespace

TEST_CASE("block memory: whole huge pages, aligned, all of it usable, all of it given back") {
    for (const std::size_t size :
         {Platform::LargeBlock, HugePage - 1, HugePage, HugePage + 1, std::size_t{5} << 20}) {
        const std::size_t mapped = (size + HugePage - 1) / HugePage * HugePage;
        char* memory = static_cast<char*>(Platform::AllocateBlockMemory(size));
        REQUIRE(memory != nullptr);
        CHECK_EQ(reinterpret_cast<std::uintptr_t>(memory) % HugePage, std::uintptr_t{0});
        for (std::size_t at = 0; at < mapped; at += 4096)
            memory[at] = 1;
        memory[mapped - 1] = 1;
        // The room taken to align it is given back: the page after it is
        // unmapped (the page before may be another mapping's).
        CHECK(!Mapped(memory + mapped, 4096));
        Platform::FreeBlockMemory(memory, size);
        CHECK(!Mapped(memory, mapped));
    }
}

TEST_CASE("block memory: an output block's first touch takes a few page faults, not 512") {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    SKIP("a sanitizer's shadow memory takes page faults of its own");
#endif
    const std::string setting = HugePageSetting();
    if (setting != "always" && setting != "madvise")
        SKIP("the kernel gives no transparent huge pages (" +
             (setting.empty() ? std::string("none") : setting) + ")");
    std::pmr::string block(BlockMemory()); // an output block, as a run makes it
    const long before = PageFaults();
    block.resize(HugePageBlock);
    const long faults = PageFaults() - before;
    CHECK(faults < 64);
    if (faults >= 64)
        std::printf("%ld page faults for %zu bytes\n", faults, block.size());
}
