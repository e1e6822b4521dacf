// Kestrov — splits a byte stream into lines, one block at a time.

#include "line_splitter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Kestrov {

void CarryBuffer::Free::operator()(char* bytes) const {
    std::free(bytes);
}

void CarryBuffer::Append(const char* bytes, std::size_t count) {
    if (count == 0)
        return;
    if (count > capacity_ - size_) {
        std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
        while (capacity - size_ < count) {
            if (capacity > SIZE_MAX / 2)
                throw std::bad_alloc();
            capacity *= 2;
        }
        void* grown = std::realloc(data_.get(), capacity);
        if (!grown)
            throw std::bad_alloc();
        (void)data_.release();
        data_.reset(static_cast<char*>(grown));
        capacity_ = capacity;
    }
    std::memcpy(data_.get() + size_, bytes, count);
    size_ += count;
}

bool LineSplitter::Carry(const char* bytes, std::size_t count) {
    if (long_)
        return longSink_->Piece({bytes, count});
    const std::size_t held = carry_.View().size();
    if (!longSink_ || held + count <= longLimit_) {
        carry_.Append(bytes, count);
        return true;
    }
    // The line outgrows what is held: its first bytes begin it at the sink,
    // the rest follows as it comes.
    const std::size_t head = longLimit_ - held;
    carry_.Append(bytes, head);
    long_ = true;
    const bool taken = longSink_->Begin(carry_.View());
    carry_.Clear();
    return taken && longSink_->Piece({bytes + head, count - head});
}

} // namespace Kestrov
