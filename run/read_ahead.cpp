// Kestrov — the input of a run, read ahead of the rules.

#include "read_ahead.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace Kestrov {

ReadAhead::ReadAhead(InputFile input, std::size_t blockSize, std::stop_token stop)
    : input_(std::move(input)), blockSize_(blockSize > 0 ? blockSize : 1), stop_(std::move(stop)),
      blocks_(BlocksAhead) {
    try {
        reader_ = std::jthread([this](std::stop_token readerStop) { ReadBlocks(readerStop); });
    } catch (const std::system_error& error) {
        startError_ = {error.code().value(), error.code().message()};
    }
}

ReadAhead::~ReadAhead() {
    if (reader_.joinable()) {
        reader_.request_stop();
        reader_.join();
    }
    (void)input_.Close(); // read only: nothing to lose
}

SystemError ReadAhead::Read(char* buffer, std::size_t capacity, std::size_t& got) {
    BlockBytes block = AllocateBlockBytes(blockSize_);
    if (!block)
        return Platform::OutOfMemoryError();
    if (SystemError error = Take(block, blockSize_, got); error.Failed())
        return error;
    got = std::min(got, capacity);
    std::memcpy(buffer, block.get(), got);
    return {};
}

SystemError ReadAhead::Take(BlockBytes& block, std::size_t, std::size_t& got) {
    got = 0;
    if (startError_.Failed())
        return startError_;
    std::optional<Block> next = blocks_.Pop(stop_);
    if (!next)
        return {}; // stopped
    if (next->bytes) {
        blocks_.GiveBack({.bytes = std::move(block), .size = 0, .error = {}});
        block = std::move(next->bytes);
    }
    got = next->size;
    return std::move(next->error);
}

// The reader thread: reads block after block, at most BlocksAhead of them
// waiting for the run, until the end, a failure, or its stop.
void ReadAhead::ReadBlocks(std::stop_token stop) {
    Block block;
    for (bool ended = false; !ended;) {
        if (!block.bytes)
            block.bytes = AllocateBlockBytes(blockSize_);
        block.size = 0;
        if (block.bytes)
            block.error = input_.Read(block.bytes.get(), blockSize_, block.size, stop);
        else
            block.error = Platform::OutOfMemoryError();
        if (stop.stop_requested())
            return;
        ended = block.size == 0 || block.error.Failed();
        if (ended)
            block.bytes.reset();
        if (!blocks_.Push(block, stop))
            return;
    }
}

} // namespace Kestrov
