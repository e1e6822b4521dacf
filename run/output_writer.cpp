// Kestrov — the output of a run, written on a thread of its own.

#include "output_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Kestrov {

namespace {

// The largest piece Write copies into one block: a long line's piece goes
// through in several, so the blocks in flight stay small.
constexpr std::size_t CopyPiece = OutputText::DefaultBlock;
// How much the writer writes between two flushes to disk. A disk (or the
// host of a virtual one) that keeps written data in its own cache puts it on
// the platter only when flushed: flushing as the file grows does that while
// the rules go on, instead of all at the end.
constexpr std::uint64_t FlushEvery = std::uint64_t{8} << 20;

} // namespace

// What the run and the writer share, under `mutex`. The writer owns `file`
// once it runs.
struct OutputWriter::Shared : WorkerState {
    explicit Shared(std::unique_ptr<OutputTarget> output) : file(std::move(output)) {}

    std::unique_ptr<OutputTarget> file;
    std::vector<BlockText> queue; // blocks to write, in order
    std::vector<BlockText> spare; // written blocks, for the run to fill again
    bool commitAsked = false;
    bool committed = false;
    SystemError error; // the first failure of either side
};

OutputWriter::OutputWriter(std::unique_ptr<OutputTarget> output, RunServices& services)
    : shared_(std::make_shared<Shared>(std::move(output))), worker_(shared_, services) {
    // Room for every block there can be, so that the writer never allocates.
    shared_->queue.reserve(BlocksInFlight);
    shared_->spare.reserve(BlocksInFlight + 1);
}

bool OutputWriter::Write(std::string_view bytes) {
    return !Copy(bytes).Failed();
}

SystemError OutputWriter::Copy(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), CopyPiece);
        BlockText block(bytes.substr(0, size), BlockMemory());
        if (SystemError error = Queue(block); error.Failed())
            return error;
        bytes.remove_prefix(size);
    }
    return Error();
}

// Starts the writer with the first bytes; a thread that cannot start is the
// run's failure.
SystemError OutputWriter::StartWriter() {
    if (SystemError error = worker_.Start([shared = shared_] { WriteBlocks(shared); });
        error.Failed())
        return Fail(std::move(error));
    return {};
}

SystemError OutputWriter::Queue(BlockText& block) {
    if (Stopped()) {
        block.clear();
        return {};
    }
    if (SystemError error = StartWriter(); error.Failed())
        return error;
    // Room for one more block; a failed or stopped run writes nothing more.
    const bool room = worker_.Await(
        [&] { return shared_->queue.size() < BlocksInFlight || shared_->error.Failed(); });
    std::unique_lock lock(shared_->mutex);
    if (!room || shared_->error.Failed()) {
        block.clear();
        return shared_->error;
    }
    shared_->queue.push_back(std::move(block));
    block = {};
    if (!shared_->spare.empty()) {
        block = std::move(shared_->spare.back());
        shared_->spare.pop_back();
    }
    lock.unlock();
    shared_->changed.notify_all();
    return {};
}

SystemError OutputWriter::Commit(std::string_view lastBytes) {
    if (SystemError error = Copy(lastBytes); error.Failed())
        return error;
    if (Stopped())
        return {};
    if (SystemError error = StartWriter(); error.Failed())
        return error;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->commitAsked = true;
    }
    shared_->changed.notify_all();
    if (!worker_.Await([&] { return shared_->finished; }))
        return {};
    return Error();
}

SystemError OutputWriter::Error() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

SystemError OutputWriter::Fail(SystemError error) {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->error.Failed())
        shared_->error = std::move(error);
    return shared_->error;
}

// The writer thread: writes the blocks in order, then, once the commit is
// asked, flushes the file and puts it in place. Asked to stop before that,
// or after a failure, it removes the file. Its failure is published only
// once the file is gone, so that a run that sees it finds no temporary left.
void OutputWriter::WriteBlocks(std::shared_ptr<Shared> shared) {
    Shared& state = *shared;
    SystemError failure;
    bool committed = false;
    std::uint64_t unflushed = 0; // bytes written since the last flush
    std::unique_lock lock(state.mutex);
    for (;;) {
        state.changed.wait(
            lock, [&] { return state.stopAsked || state.commitAsked || !state.queue.empty(); });
        if (state.stopAsked)
            break;
        if (!state.queue.empty()) {
            BlockText block = std::move(state.queue.front());
            state.queue.erase(state.queue.begin());
            lock.unlock();
            failure = state.file->Write(block);
            unflushed += block.size();
            if (!failure.Failed() && unflushed >= FlushEvery) {
                failure = state.file->Flush();
                unflushed = 0;
            }
            lock.lock(); // the block goes back as it is: the run writes over it
            if (state.spare.size() < state.spare.capacity())
                state.spare.push_back(std::move(block));
            state.changed.notify_all();
            if (failure.Failed())
                break;
            continue;
        }
        // Everything is written: the slow flush first, then, unless the run
        // stopped meanwhile, the quick steps that put the file in place.
        lock.unlock();
        failure = state.file->Flush();
        lock.lock();
        if (!failure.Failed() && !state.stopAsked) {
            lock.unlock();
            failure = state.file->Commit();
            committed = !failure.Failed();
            lock.lock();
        }
        break;
    }
    lock.unlock();
    if (!committed)
        state.file->Abandon();
    lock.lock();
    if (failure.Failed() && !state.error.Failed())
        state.error = failure;
    state.committed = committed;
    state.queue.clear();
    lock.unlock();
    Worker::Finish(state);
}

} // namespace Kestrov
