// Kestrov — reads a run's input block by block and splits it into lines.
//
// The bytes come from a ByteSource (the input file read ahead, or memory in
// tests) into a block of the run's; the rules' LineSplitter hands out the
// lines. A line too long to hold goes to the run's LongLines.

#pragma once

#include "block_memory.h"
#include "line_splitter.h"
#include "native_types.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kestrov {

class LongLines;

// Where the bytes come from: a file, or memory in tests.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads up to `capacity` bytes; `got` is 0 at the end.
    virtual SystemError Read(char* buffer, std::size_t capacity, std::size_t& got) = 0;

    // The same into `block`, of `capacity` bytes; a source that reads ahead
    // swaps in a block of its own, read already, of the same capacity.
    virtual SystemError Take(BlockBytes& block, std::size_t capacity, std::size_t& got) {
        return Read(block.get(), capacity, got);
    }
};

class LineReader {
  public:
    LineReader(ByteSource& source, std::size_t blockSize);

    // Reads the next block and calls onLine(line) for every line it completes,
    // in order. `ended` becomes true once the input is exhausted and its last
    // line handed out. Consumed() inside onLine counts the bytes up to the end
    // of that line's terminator.
    template <typename OnLine> SystemError ReadBlock(OnLine&& onLine, bool& ended) {
        ended = false;
        std::size_t got = 0;
        if (SystemError error = source_.Take(block_, blockSize_, got); error.Failed())
            return error;
        ended = got == 0;
        const bool split =
            ended ? splitter_.End(onLine) : splitter_.Split({block_.get(), got}, onLine);
        return split ? SystemError{} : LongLineFailure();
    }

    // Bytes consumed so far, terminators included.
    std::int64_t Consumed() const { return splitter_.Consumed(); }

    // From now on a line longer than `limit` bytes goes to `sink` instead of
    // onLine. Without a sink every line is held whole, however long.
    void SetLongLineSink(LongLines* sink, std::size_t limit);

  private:
    // Why the long-line sink refused a line.
    SystemError LongLineFailure() const;

    ByteSource& source_;
    BlockBytes block_;
    std::size_t blockSize_;
    LineSplitter splitter_;
    LongLines* longLines_ = nullptr;
};

} // namespace Kestrov
