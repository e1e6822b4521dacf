// Kestrov — the output text of a run, handed on in blocks as it grows.

#include "output_text.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Kestrov {

OutputText::OutputText(OutputSink* sink, std::size_t blockSize, std::pmr::memory_resource* memory)
    : sink_(sink), blockSize_(blockSize > 0 ? blockSize : 1), block_(memory) {}

void OutputText::Provide(std::size_t size) {
    block_.resize(size);
    room_ = size - used_;
}

void OutputText::Spill(std::string_view bytes) {
    // The block grows as the text does, so that a short text never clears a
    // whole block: without a sink for ever, with one up to a block.
    if (!sink_ || block_.size() < blockSize_) {
        if (bytes.size() > std::numeric_limits<std::size_t>::max() - used_)
            throw std::length_error("output text");
        std::size_t grown = std::max({used_ + bytes.size(), 2 * block_.size(), std::size_t{4096}});
        if (sink_)
            grown = std::min(grown, blockSize_);
        Provide(grown);
        if (bytes.size() <= room_) {
            Append(bytes);
            return;
        }
    }
    // Fill the block, pass it on, and pass a piece larger than a block on as
    // it is rather than copying it through the block.
    const std::size_t head = room_;
    Append(bytes.substr(0, head));
    bytes.remove_prefix(head);
    if (!Flush()) {
        passedOn_ += bytes.size(); // counted, though dropped: the run reports the failure
        return;
    }
    if (bytes.size() >= blockSize_) {
        passedOn_ += bytes.size();
        if (!failed_)
            failed_ = !sink_->Write(bytes);
        return;
    }
    Append(bytes);
}

bool OutputText::Flush() {
    if (sink_ && used_ > 0) {
        passedOn_ += used_;
        block_.resize(used_);
        if (!failed_)
            failed_ = !sink_->Pass(block_);
        used_ = 0;
        Provide(blockSize_);
    }
    return !failed_;
}

void OutputText::Clear() {
    used_ = 0;
    passedOn_ = 0;
    room_ = block_.size();
    failed_ = false;
}

} // namespace Kestrov
