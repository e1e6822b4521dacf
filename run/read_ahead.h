// Kestrov — the input of a run, read ahead of the rules.
//
// A file on a disk is read by a thread of its own, a few blocks ahead, while
// the run applies the rules to the block before: the blocks change hands
// without being copied. Whatever the reader meets (the end, a failure, a
// change of the file) reaches the run in its place among the blocks. While
// the run waits for a block (a slow medium) it keeps asking whether to go
// on; a stopped run leaves the reader to finish alone (see Worker). A pipe
// or a device is read by the run itself, as it comes (see InputFile).

#pragma once

#include "input_file.h"
#include "worker.h"

#include <memory>

namespace Kestrov {

class ReadAhead : public ByteSource {
  public:
    // A block of 2 MiB (RunOptions): the reader reads it much faster than
    // the rules use it.
    static constexpr std::size_t BlocksAhead = 1;

    // Reads `input`, opened, in blocks of `blockSize` bytes.
    ReadAhead(InputFile input, RunServices& services, std::size_t blockSize);

    SystemError Read(char* buffer, std::size_t capacity, std::size_t& got) override;
    // `capacity` must be the block size given above.
    SystemError Take(BlockBytes& block, std::size_t capacity, std::size_t& got) override;

    // The run stops: nothing waits for the reader.
    void Stop() { worker_.Stop(); }

    // True when the run was asked to stop while it waited for input.
    bool Stopped() const;

  private:
    struct Shared;

    static void ReadBlocks(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    Worker worker_; // after shared_: stopped and waited for first
};

} // namespace Kestrov
