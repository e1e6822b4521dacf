// Kestrov — the output of a run, written on a thread of its own.
//
// The run hands over full blocks and goes on converting while a writer
// thread writes them to its OutputTarget (the file beside the input), then,
// at the commit, flushes it to its medium and puts it in place. A few blocks
// are in flight at most (a BlockQueue), so memory stays bounded whatever the
// length of the output. The first failure of either side is the one
// reported.
//
// The commit is the point of no return: a stop that comes before the writer
// begins to put the file in place abandons it, and one that comes after
// changes nothing, the file is written. A stop ends the run's waits for room
// at once; the writer is always joined before the OutputWriter is gone, so
// a flush that the system holds is waited for, and the file is removed once
// it returns (see docs/architecture.md).
//
// The thread starts with the first bytes: an output too short to be
// written never makes one, nor a file.

#pragma once

#include "block_memory.h"
#include "block_queue.h"
#include "output_target.h"
#include "output_text.h"

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>

namespace Kestrov {

class OutputWriter : public OutputSink {
  public:
    // Room for what the rules make while the writer flushes (every 8 MiB
    // written, in blocks of 2 MiB): where a flush waits for the disk
    // (Windows has no hint that starts the writing early), the rules go on
    // instead of waiting too.
    static constexpr std::size_t BlocksInFlight = 4;

    // Writes to `output` until the commit or `stop`.
    OutputWriter(std::unique_ptr<OutputTarget> output, std::stop_token stop);
    // Stops the writer unless it committed, and joins it: the file is in
    // place, or gone.
    ~OutputWriter();

    // Copies the bytes into blocks of its own; false once either side failed
    // (Error() says why) or the run was stopped.
    bool Write(std::string_view bytes) override;
    // Takes the block itself, and gives back an emptied one.
    bool Pass(BlockText& block) override { return !Queue(block).Failed(); }

    // Writes the last bytes, then waits until the writer has flushed the file
    // and put it in place, failed, or (stopped before it began to) removed
    // it. True when the file is in place, whatever came after.
    SystemError Commit(std::string_view lastBytes, bool& committed);

    // The first failure of either side so far.
    SystemError Error() const;

    // A failure of the run's own side: the one reported, unless the writer
    // failed first. The file is removed.
    SystemError Fail(SystemError error);

  private:
    SystemError StartWriter();
    SystemError Queue(BlockText& block);
    SystemError Copy(std::string_view bytes);
    // Keeps the first failure.
    void Keep(SystemError error);
    void WriteBlocks(std::stop_token stop);

    std::unique_ptr<OutputTarget> file_; // the writer's alone once it runs
    std::stop_token stop_;               // the run's
    BlockQueue<BlockText> blocks_;
    mutable std::mutex mutex_;
    SystemError error_;      // under mutex_
    bool committed_ = false; // the writer's until it is joined
    // The writer's own stop, which the run's reaches through `forward_`.
    std::stop_source writerStop_;
    std::stop_callback<std::function<void()>> forward_;
    std::thread writer_; // joined before the rest goes
};

} // namespace Kestrov
