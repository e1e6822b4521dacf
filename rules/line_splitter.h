// Kestrov — splits a byte stream into lines, one block at a time.
//
// A line ends at CR LF, a lone LF or a lone CR; a last line without a
// terminator is still a line. Each block handed in is scanned once; lines
// are handed out as views into it, and only a line that spans blocks is
// copied. Where the blocks come from is the run's business (LineReader).

#pragma once

#include "byte_search.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Kestrov {

// Where a line goes that grows longer than the reader will hold: its first
// bytes (as many as the limit), then the rest piece by piece as it is read,
// then its end. The reader holds no more than the limit of any line.
class LongLineSink {
  public:
    virtual ~LongLineSink() = default;
    // Each false when the sink failed: it keeps the failure, and the line
    // splitter stops at once.
    virtual bool Begin(std::string_view head) = 0;
    virtual bool Piece(std::string_view piece) = 0;
    virtual bool End() = 0;
};

// A growing byte buffer for the one line that spans blocks. It grows with
// realloc, which can move a large buffer without copying it, so a line of
// hundreds of megabytes costs about its own size.
class CarryBuffer {
  public:
    void Append(const char* bytes, std::size_t count);
    std::string_view View() const { return {data_.get(), size_}; }
    void Clear() { size_ = 0; }
    bool Empty() const { return size_ == 0; }

  private:
    struct Free {
        void operator()(char* bytes) const;
    };
    std::unique_ptr<char, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

class LineSplitter {
  public:
    // Calls onLine(line) for every line that `bytes` (the next block, not
    // empty) completes, in order. Consumed() inside onLine counts the bytes
    // up to the end of that line's terminator. False when the long-line
    // sink failed.
    template <typename OnLine> bool Split(std::string_view bytes, OnLine& onLine);

    // The input ended: hands out its last line, if it has one left.
    template <typename OnLine> bool End(OnLine& onLine) {
        return !carrying_ || EndCarried(onLine); // no terminator, or a CR alone
    }

    // Bytes consumed so far, terminators included.
    std::int64_t Consumed() const { return consumed_; }

    // From now on a line longer than `limit` bytes goes to `sink` instead of
    // onLine. Without a sink every line is held whole, however long.
    void SetLongLineSink(LongLineSink* sink, std::size_t limit) {
        longSink_ = sink;
        longLimit_ = limit > 0 ? limit : 1;
    }

  private:
    // Keeps bytes of the line not yet ended: held, or passed to the sink once
    // the line outgrows the limit.
    bool Carry(const char* bytes, std::size_t count);
    // Hands out the line that was carried, now ended.
    template <typename OnLine> bool EndCarried(OnLine& onLine);

    std::int64_t consumed_ = 0;
    CarryBuffer carry_;
    bool carrying_ = false;  // carry_ holds a line not yet handed out
    bool endedByCr_ = false; // ... which is complete: the last block ended in its CR
    LongLineSink* longSink_ = nullptr;
    std::size_t longLimit_ = 0;
    bool long_ = false; // the line carried went to the sink
};

template <typename OnLine> bool LineSplitter::EndCarried(OnLine& onLine) {
    carrying_ = endedByCr_ = false;
    if (long_) {
        long_ = false;
        return longSink_->End();
    }
    onLine(carry_.View());
    carry_.Clear();
    return true;
}

template <typename OnLine> bool LineSplitter::Split(std::string_view bytes, OnLine& onLine) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    // A line that ended in CR at the end of the last block is handed out now:
    // an LF that starts this block belongs to its terminator.
    if (endedByCr_) {
        if (*at == '\n') {
            ++at;
            ++consumed_;
        }
        if (!EndCarried(onLine))
            return false;
    }

    while (at < end) {
        const char* stop = FindLineEnd(at, end);
        const auto length = static_cast<std::size_t>(stop - at);
        if (stop == end) {
            carrying_ = true;
            consumed_ += static_cast<std::int64_t>(length);
            return Carry(at, length);
        }
        if (*stop == '\r' && stop + 1 == end) { // an LF may start the next block
            carrying_ = endedByCr_ = true;
            consumed_ += static_cast<std::int64_t>(length + 1);
            return Carry(at, length);
        }
        const std::size_t terminator = *stop == '\r' && stop[1] == '\n' ? 2 : 1;
        consumed_ += static_cast<std::int64_t>(length + terminator);
        if (carrying_) {
            if (!Carry(at, length) || !EndCarried(onLine))
                return false;
        } else {
            onLine(std::string_view(at, length));
        }
        at = stop + terminator;
    }
    return true;
}

} // namespace Kestrov
