// Kestrov — memory for the large blocks a run reads its input into and
// writes its output into.
//
// A block is touched from start to end by every run, once. Where the system
// has huge pages (Linux), a block's memory is whole huge pages of its own,
// so that its first touch costs the system one page fault for each 2 MiB
// rather than one for each 4 KiB; on a virtual machine, where each fault
// costs microseconds, that is a tenth of the time of a short run. Small
// sizes, and systems without huge pages, take the ordinary heap.

#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <new>

namespace Kestrov {

namespace Platform {

// Sizes from this one up get memory of their own.
inline constexpr std::size_t LargeBlock = std::size_t{1} << 20;

// At least `size` bytes (size >= LargeBlock) in memory of their own; nullptr
// when none can be had. Given back with FreeBlockMemory and the same size.
void* AllocateBlockMemory(std::size_t size);
void FreeBlockMemory(void* memory, std::size_t size);

} // namespace Platform

// A standard allocator that gives large sizes memory of their own.
template <class T> struct BlockAllocator {
    using value_type = T;

    BlockAllocator() = default;
    template <class U> BlockAllocator(const BlockAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const std::size_t size = count * sizeof(T);
        if (size < Platform::LargeBlock)
            return std::allocator<T>().allocate(count);
        if (void* memory = Platform::AllocateBlockMemory(size))
            return static_cast<T*>(memory);
        throw std::bad_alloc();
    }
    void deallocate(T* memory, std::size_t count) {
        const std::size_t size = count * sizeof(T);
        if (size < Platform::LargeBlock)
            std::allocator<T>().deallocate(memory, count);
        else
            Platform::FreeBlockMemory(memory, size);
    }
    template <class U> bool operator==(const BlockAllocator<U>&) const { return true; }
};

// The bytes of one input block, given back as they were had.
class BlockBytesDeleter {
  public:
    explicit BlockBytesDeleter(std::size_t size = 0) : size_(size) {}
    void operator()(char* bytes) const { BlockAllocator<char>().deallocate(bytes, size_); }

  private:
    std::size_t size_;
};
using BlockBytes = std::unique_ptr<char[], BlockBytesDeleter>;

// `size` bytes (at least 1); empty when they cannot be had.
inline BlockBytes AllocateBlockBytes(std::size_t size) {
    size = size > 0 ? size : 1;
    try {
        return BlockBytes(BlockAllocator<char>().allocate(size), BlockBytesDeleter(size));
    } catch (const std::bad_alloc&) {
        return BlockBytes(nullptr, BlockBytesDeleter(size));
    }
}

// A memory resource that gives large sizes memory of their own: a run's
// output blocks (the rules' BlockText) come from it. Every one is the same.
class BlockMemoryResource final : public std::pmr::memory_resource {
  private:
    void* do_allocate(std::size_t size, std::size_t alignment) override {
        if (size < Platform::LargeBlock)
            return std::pmr::new_delete_resource()->allocate(size, alignment);
        if (void* memory = Platform::AllocateBlockMemory(size))
            return memory; // aligned on a page
        throw std::bad_alloc();
    }
    void do_deallocate(void* memory, std::size_t size, std::size_t alignment) override {
        if (size < Platform::LargeBlock)
            std::pmr::new_delete_resource()->deallocate(memory, size, alignment);
        else
            Platform::FreeBlockMemory(memory, size);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
        return dynamic_cast<const BlockMemoryResource*>(&other) != nullptr;
    }
};

// The block memory a run hands its output text.
inline std::pmr::memory_resource* BlockMemory() {
    static BlockMemoryResource resource;
    return &resource;
}

// The size of an input block that is one huge page, and of the largest
// output block whose text fits one with the string's terminating null.
inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t HugePageBlock = HugePageBytes - 1;

} // namespace Kestrov
