// Kestrov — reads a run's input block by block and splits it into lines.

#include "line_reader.h"
#include "long_line.h"

#include <new>

namespace Kestrov {

LineReader::LineReader(ByteSource& source, std::size_t blockSize)
    : source_(source), block_(AllocateBlockBytes(blockSize)),
      blockSize_(blockSize > 0 ? blockSize : 1) {
    if (!block_)
        throw std::bad_alloc();
}

void LineReader::SetLongLineSink(LongLines* sink, std::size_t limit) {
    longLines_ = sink;
    splitter_.SetLongLineSink(sink, limit);
}

SystemError LineReader::LongLineFailure() const {
    return longLines_->Error();
}

} // namespace Kestrov
