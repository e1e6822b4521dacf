// Kestrov — the output text of a run, handed on in blocks as it grows.

#include "output_text.h"

#include <limits>

namespace Kestrov {

OutputText::OutputText(OutputSink* sink, std::size_t blockSize)
    : sink_(sink), blockSize_(blockSize > 0 ? blockSize : 1),
      room_(sink ? blockSize_ : std::numeric_limits<std::size_t>::max()) {
    if (sink_)
        block_.reserve(blockSize_);
}

void OutputText::Spill(std::string_view bytes) {
    if (!sink_) { // only when the whole text would not fit in memory's address range
        block_.append(bytes);
        return;
    }
    // Fill the block, pass it on, and pass a piece larger than a block on as
    // it is rather than copying it through the block.
    const std::size_t head = room_;
    block_.append(bytes.substr(0, head));
    bytes.remove_prefix(head);
    if (Flush().Failed()) {
        passedOn_ += bytes.size(); // counted, though dropped: the run reports the failure
        return;
    }
    if (bytes.size() >= blockSize_) {
        passedOn_ += bytes.size();
        if (!error_.Failed())
            error_ = sink_->Write(bytes);
        return;
    }
    block_.append(bytes);
    room_ = blockSize_ - block_.size();
}

SystemError OutputText::Flush() {
    if (sink_ && !block_.empty()) {
        passedOn_ += block_.size();
        if (!error_.Failed())
            error_ = sink_->Pass(block_);
        block_.clear();
        block_.reserve(blockSize_);
        room_ = blockSize_;
    }
    return error_;
}

void OutputText::Clear() {
    block_.clear();
    passedOn_ = 0;
    room_ = sink_ ? blockSize_ : std::numeric_limits<std::size_t>::max();
    error_ = {};
}

} // namespace Kestrov
