// Kestrov — the input of a run, read ahead of the rules.

#include "read_ahead.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Kestrov {

namespace {

// A block as the reader left it: its bytes, or what ended the input there.
struct ReadBlock {
    BlockBytes bytes;
    std::size_t size = 0; // 0 at the end
    SystemError error;
};

} // namespace

// What the run and the reader share, under `mutex`. The reader owns `input`
// once it runs; a run that reads a pipe owns it itself.
struct ReadAhead::Shared : WorkerState {
    Shared(InputFile opened, std::size_t size) : input(std::move(opened)), blockSize(size) {}

    InputFile input;
    const std::size_t blockSize;
    std::vector<ReadBlock> ready;  // read, in order
    std::vector<BlockBytes> spare; // handed back by the run
};

ReadAhead::ReadAhead(InputFile input, RunServices& services, std::size_t blockSize)
    : shared_(std::make_shared<Shared>(std::move(input), blockSize > 0 ? blockSize : 1)),
      worker_(shared_, services) {
    // Room for every block there can be, so that neither side allocates
    // more than the blocks themselves.
    shared_->ready.reserve(BlocksAhead);
    shared_->spare.reserve(BlocksAhead + 1);
}

bool ReadAhead::Stopped() const {
    return worker_.Stopped() || shared_->input.Stopped();
}

SystemError ReadAhead::Read(char* buffer, std::size_t capacity, std::size_t& got) {
    BlockBytes block = AllocateBlockBytes(shared_->blockSize);
    if (!block)
        return Platform::OutOfMemoryError();
    if (SystemError error = Take(block, shared_->blockSize, got); error.Failed())
        return error;
    got = std::min(got, capacity);
    std::memcpy(buffer, block.get(), got);
    return {};
}

SystemError ReadAhead::Take(BlockBytes& block, std::size_t capacity, std::size_t& got) {
    got = 0;
    if (!shared_->input.IsRegular())
        return shared_->input.Read(block.get(), capacity, got);
    if (SystemError error = worker_.Start([shared = shared_] { ReadBlocks(shared); });
        error.Failed())
        return error;
    if (!worker_.Await([&] { return !shared_->ready.empty(); }))
        return {};
    std::unique_lock lock(shared_->mutex);
    ReadBlock next = std::move(shared_->ready.front());
    shared_->ready.erase(shared_->ready.begin());
    if (next.bytes) {
        shared_->spare.push_back(std::move(block));
        block = std::move(next.bytes);
    }
    lock.unlock();
    shared_->changed.notify_all();
    got = next.size;
    return next.error;
}

// The reader thread: reads block after block while fewer than BlocksAhead
// wait for the run, until the end, a failure, or the run is done.
void ReadAhead::ReadBlocks(std::shared_ptr<Shared> shared) {
    Shared& state = *shared;
    std::unique_lock lock(state.mutex);
    for (bool ended = false; !ended;) {
        state.changed.wait(lock,
                           [&] { return state.stopAsked || state.ready.size() < BlocksAhead; });
        if (state.stopAsked)
            break;
        ReadBlock block;
        if (!state.spare.empty()) {
            block.bytes = std::move(state.spare.back());
            state.spare.pop_back();
        }
        lock.unlock();
        if (!block.bytes)
            block.bytes = AllocateBlockBytes(state.blockSize);
        if (block.bytes)
            block.error = state.input.Read(block.bytes.get(), state.blockSize, block.size);
        else
            block.error = Platform::OutOfMemoryError();
        ended = block.size == 0 || block.error.Failed();
        if (ended)
            block.bytes.reset();
        lock.lock();
        state.ready.push_back(std::move(block));
        state.changed.notify_all();
    }
    lock.unlock();
    (void)state.input.Close(); // read only: nothing to lose
    Worker::Finish(state);
}

} // namespace Kestrov
