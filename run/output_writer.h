// Kestrov — the output of a run, written on a thread of its own.
//
// The run hands over full blocks and goes on converting while a writer
// thread writes them to its OutputTarget (the file beside the input), then
// flushes it to disk and puts it in place. A few blocks are in flight at most, so memory stays
// bounded whatever the length of the output. The first failure of either
// side is the one reported. A stopped run leaves the writer to remove the
// file once its current call returns (see Worker).
//
// The thread starts with the first bytes: an output too short to be
// written never makes one, nor a file.

#pragma once

#include "block_memory.h"
#include "output_target.h"
#include "output_text.h"
#include "worker.h"

#include <memory>
#include <string>
#include <string_view>

namespace Kestrov {

class OutputWriter : public OutputSink {
  public:
    // Room for what the rules make while the writer flushes (every 8 MiB
    // written, in blocks of 2 MiB): where a flush waits for the disk
    // (Windows has no hint that starts the writing early), the rules go on
    // instead of waiting too.
    static constexpr std::size_t BlocksInFlight = 4;

    OutputWriter(std::unique_ptr<OutputTarget> output, RunServices& services);

    // Copies the bytes into blocks of its own; false once either side failed
    // (Error() says why).
    bool Write(std::string_view bytes) override;
    // Takes the block itself, and gives back an emptied one.
    bool Pass(BlockText& block) override { return !Queue(block).Failed(); }

    // Writes the last bytes, then waits for the file to be on the disk and in
    // place of the target. Unless it is committed, the file is removed.
    SystemError Commit(std::string_view lastBytes);

    // The first failure of either side so far.
    SystemError Error() const;

    // A failure of the run's own side: the one reported, unless the writer
    // failed first.
    SystemError Fail(SystemError error);

    // The run stops: the file is abandoned, and nothing waits for the writer.
    void Stop() { worker_.Stop(); }

    // True when the run was asked to stop, here or while it waited for the
    // writer.
    bool Stopped() const { return worker_.Stopped(); }

  private:
    struct Shared;

    static void WriteBlocks(std::shared_ptr<Shared> shared);

    SystemError StartWriter();
    SystemError Queue(BlockText& block);
    SystemError Copy(std::string_view bytes);

    std::shared_ptr<Shared> shared_;
    Worker worker_; // after shared_: stopped and waited for first
};

} // namespace Kestrov
