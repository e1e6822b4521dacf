// Kestrov — the output of a run, written on a thread of its own.

#include "output_writer.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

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

OutputWriter::OutputWriter(std::unique_ptr<OutputTarget> output, std::stop_token stop)
    : file_(std::move(output)), stop_(std::move(stop)), blocks_(BlocksInFlight),
      forward_(stop_, [this] { writerStop_.request_stop(); }) {}

OutputWriter::~OutputWriter() {
    writerStop_.request_stop();
    if (writer_.joinable())
        writer_.join();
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
    if (writer_.joinable())
        return {};
    try {
        writer_ = std::thread([this] { WriteBlocks(writerStop_.get_token()); });
    } catch (const std::system_error& error) {
        return Fail({error.code().value(), error.code().message()});
    }
    return {};
}

SystemError OutputWriter::Queue(BlockText& block) {
    if (SystemError error = StartWriter(); error.Failed())
        return error;
    // Refused when the writer failed, or the run was stopped.
    if (!blocks_.Push(block, stop_))
        return Error();
    return {};
}

SystemError OutputWriter::Commit(std::string_view lastBytes, bool& committed) {
    committed = false;
    if (SystemError error = Copy(lastBytes); error.Failed())
        return error;
    if (SystemError error = StartWriter(); error.Failed())
        return error;
    blocks_.Close();
    writer_.join(); // the run's stop reaches the writer meanwhile
    committed = committed_;
    return committed ? SystemError{} : Error();
}

SystemError OutputWriter::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void OutputWriter::Keep(SystemError error) {
    std::lock_guard lock(mutex_);
    if (!error_.Failed())
        error_ = std::move(error);
}

SystemError OutputWriter::Fail(SystemError error) {
    Keep(std::move(error));
    return Error();
}

// The writer thread: writes the blocks in order; once the run has closed the
// queue, flushes the file and, unless it was stopped by then, puts it in
// place. Stopped before that, or after a failure, it removes the file. Its
// failure is kept only once the file is gone, so that a run that sees it
// finds no temporary left.
void OutputWriter::WriteBlocks(std::stop_token stop) {
    SystemError failure;
    std::uint64_t unflushed = 0; // bytes written since the last flush
    while (std::optional<BlockText> block = blocks_.Pop(stop)) {
        failure = file_->Write(*block);
        unflushed += block->size();
        if (!failure.Failed() && unflushed >= FlushEvery) {
            failure = file_->Flush();
            unflushed = 0;
        }
        blocks_.GiveBack(std::move(*block)); // as it is: the run writes over it
        if (failure.Failed())
            break;
    }
    // Everything is written: the slow flush first, then, unless the run
    // stopped meanwhile, the quick steps that put the file in place. Once
    // they begin, the file is the run's result, whatever comes after.
    if (!failure.Failed() && !stop.stop_requested()) {
        failure = file_->Flush();
        if (!failure.Failed() && !stop.stop_requested()) {
            failure = file_->Commit();
            committed_ = !failure.Failed();
        }
    }
    if (!committed_)
        file_->Abandon();
    if (failure.Failed()) {
        Keep(std::move(failure));
        blocks_.Shut(); // the run's next block is refused
    }
}

} // namespace Kestrov
