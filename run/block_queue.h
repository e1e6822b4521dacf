// Kestrov — blocks handed from one thread to another, in order: the input
// from the reader to the run, the output from the run to the writer.
//
// At most `capacity` blocks wait, so memory stays bounded; a block taken and
// used goes back (GiveBack) and is handed to the producer again with its
// next Push, so that neither side allocates once the first blocks exist.
// Every wait waits on a stop token as well: a stop ends it at once.

#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace Kestrov {

template <class Block> class BlockQueue {
  public:
    explicit BlockQueue(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // Waits for room, then adds `block` and leaves in it a block given back,
    // if there is one. False, with `block` as it was, when the consumer shut
    // the queue or `stop` came first.
    bool Push(Block& block, std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return shut_ || waiting_.size() < capacity_; }) ||
            shut_)
            return false;
        waiting_.push_back(std::move(block));
        block = {};
        if (!spare_.empty()) {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        lock.unlock();
        changed_.notify_all();
        return true;
    }

    // Waits for the next block: none once the producer closed the queue and
    // every block was taken, or when `stop` came first.
    std::optional<Block> Pop(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait(lock, stop, [&] { return closed_ || !waiting_.empty(); }) ||
            waiting_.empty())
            return std::nullopt;
        Block next = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        changed_.notify_all();
        return next;
    }

    // A block taken and used, for a later Push to hand back.
    void GiveBack(Block block) {
        std::lock_guard lock(mutex_);
        if (spare_.size() <= capacity_)
            spare_.push_back(std::move(block));
    }

    // The producer's end: nothing more comes.
    void Close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }

    // The consumer's end: it takes nothing more, and Push refuses.
    void Shut() {
        {
            std::lock_guard lock(mutex_);
            shut_ = true;
            waiting_.clear();
        }
        changed_.notify_all();
    }

  private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Block> waiting_;
    std::vector<Block> spare_;
    bool closed_ = false;
    bool shut_ = false;
};

} // namespace Kestrov
