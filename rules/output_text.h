// Kestrov — the output text of a run, handed on in blocks as it grows.
//
// The converter rules append to it and never fail. With a sink, the text is
// passed on whenever a block is full, so a run holds one block however long
// its output; without one it is kept whole in memory (tests, the fuzzer).
// Once the sink refuses a block, later text is dropped: the sink keeps why,
// and the run asks it. The blocks' memory comes from the memory resource the
// run gives (large blocks of their own, say); the rules make no system call.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string>
#include <string_view>

namespace Kestrov {

// The text of one output block.
using BlockText = std::pmr::string;

class OutputSink {
  public:
    virtual ~OutputSink() = default;
    // False when the sink failed, now or before: it keeps the failure.
    virtual bool Write(std::string_view bytes) = 0;

    // Takes a full block and leaves in `block` one to be filled again: the
    // same, or one of the sink's own from the same memory resource; its
    // bytes are of no account.
    virtual bool Pass(BlockText& block) { return Write(block); }
};

class OutputText {
  public:
    static constexpr std::size_t DefaultBlock = std::size_t{256} << 10;

    explicit OutputText(OutputSink* sink = nullptr, std::size_t blockSize = DefaultBlock,
                        std::pmr::memory_resource* memory = std::pmr::get_default_resource());

    // Copies the bytes into the block: a text known when this is compiled
    // is copied without a call.
    void Append(std::string_view bytes) {
        if (bytes.size() <= room_) {
            if (!bytes.empty()) // an empty view may have no bytes at all
                std::memcpy(block_.data() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
            room_ -= bytes.size();
        } else {
            Spill(bytes);
        }
    }

    // Every byte appended since the start, passed on or not.
    std::uint64_t Size() const { return passedOn_ + used_; }

    // The text not yet passed on: the whole text when there is no sink.
    std::string_view Pending() const { return {block_.data(), used_}; }

    // Passes on what is pending; false once the sink has failed.
    bool Flush();

    // True once the sink has failed.
    bool Failed() const { return failed_; }

    void Clear();

  private:
    void Spill(std::string_view bytes);
    // Makes the block `size` bytes long to be written into, keeping what is used.
    void Provide(std::size_t size);

    OutputSink* sink_;
    std::size_t blockSize_;
    BlockText block_; // its first used_ bytes are the text; the rest is room
    std::size_t used_ = 0;
    std::size_t room_ = 0;
    std::uint64_t passedOn_ = 0;
    bool failed_ = false;
};

} // namespace Kestrov
