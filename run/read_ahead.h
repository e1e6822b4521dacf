// Kestrov — the input of a run, read ahead of the rules.
//
// A reader thread reads the input block by block while the run applies the
// rules to the block before: the blocks change hands through a BlockQueue
// without being copied. Whatever the reader meets (the end, a failure, a
// change of the file) reaches the run in its place among the blocks. A pipe
// or a device is read the same way, as its bytes come. The run's stop ends
// its wait for a block at once; the reader stops at its next wait, a read
// of a pipe included, and is joined before the ReadAhead is gone.

#pragma once

#include "block_queue.h"
#include "input_file.h"
#include "line_reader.h"

#include <stop_token>
#include <thread>

namespace Kestrov {

class ReadAhead : public ByteSource {
  public:
    // One block of 2 MiB (RunOptions) waits read while the run uses the one
    // before: the reader reads a block much faster than the rules use it.
    static constexpr std::size_t BlocksAhead = 1;

    // Reads `input`, opened, in blocks of `blockSize` bytes, until the end or
    // `stop`.
    ReadAhead(InputFile input, std::size_t blockSize, std::stop_token stop);
    // Stops the reader and joins it.
    ~ReadAhead();

    SystemError Read(char* buffer, std::size_t capacity, std::size_t& got) override;
    // `capacity` must be the block size given above. After a stop `got` is
    // 0, as at the end: the run tells them apart by its stop token.
    SystemError Take(BlockBytes& block, std::size_t capacity, std::size_t& got) override;

  private:
    // A block as the reader left it: its bytes, or what ended the input there.
    struct Block {
        BlockBytes bytes;
        std::size_t size = 0; // 0 at the end
        SystemError error;
    };

    void ReadBlocks(std::stop_token stop);

    InputFile input_;
    const std::size_t blockSize_;
    std::stop_token stop_;
    BlockQueue<Block> blocks_;
    SystemError startError_; // the reader thread could not be had
    std::jthread reader_;    // last: started once the rest is in place, joined first
};

} // namespace Kestrov
