// Kestrov — a run's output in memory, for tests: it records what was
// written, flushed, committed or abandoned, and can hold the run's writer
// inside a chosen step until the test lets it go, or fail a chosen call.

#pragma once

#include "module1.h"
#include "output_target.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace Kestrov::Testing {

struct MemoryOutputState {
    enum class Step { None, Flush, Commit, AfterCommit };

    // Set before the run.
    Step hold = Step::None; // the first call of this step waits for Release
    int failWriteAt = 0;    // the Nth write fails (from 1); 0: none
    int failFlushAt = 0;    // the Nth flush fails; 0: none
    SystemError failure{EIO, std::strerror(EIO)};

    // What happened, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    std::string written;
    std::string committed;
    bool isCommitted = false;
    bool abandoned = false;
    int writes = 0;
    int flushes = 0;
    bool held = false;     // the writer waits inside `hold`
    bool released = false; // let go

    // Waits until the writer is held inside its step.
    void AwaitHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    void Release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    // Waits until the output is committed or abandoned.
    void AwaitDone() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return isCommitted || abandoned; });
    }
};

class MemoryOutput : public OutputTarget {
  public:
    explicit MemoryOutput(std::shared_ptr<MemoryOutputState> state) : state_(std::move(state)) {}

    SystemError Write(std::string_view bytes) override {
        std::lock_guard lock(state_->mutex);
        if (++state_->writes == state_->failWriteAt)
            return state_->failure;
        state_->written += bytes;
        return {};
    }
    SystemError Flush() override {
        std::unique_lock lock(state_->mutex);
        if (++state_->flushes == state_->failFlushAt) {
            AbandonLocked();
            return state_->failure;
        }
        Hold(lock, MemoryOutputState::Step::Flush);
        return {};
    }
    SystemError Commit() override {
        std::unique_lock lock(state_->mutex);
        Hold(lock, MemoryOutputState::Step::Commit);
        state_->committed = state_->written;
        state_->isCommitted = true;
        state_->changed.notify_all();
        Hold(lock, MemoryOutputState::Step::AfterCommit); // in place, not yet returned
        return {};
    }
    void Abandon() override {
        std::lock_guard lock(state_->mutex);
        AbandonLocked();
    }

  private:
    void Hold(std::unique_lock<std::mutex>& lock, MemoryOutputState::Step step) {
        if (state_->hold != step || state_->released)
            return;
        state_->held = true;
        state_->changed.notify_all();
        state_->changed.wait(lock, [&] { return state_->released; });
    }
    void AbandonLocked() {
        if (state_->isCommitted)
            return;
        state_->abandoned = true;
        state_->changed.notify_all();
    }

    std::shared_ptr<MemoryOutputState> state_;
};

// Run options whose output goes to memory, recorded in `state`.
inline Module1::RunOptions InMemory(std::shared_ptr<MemoryOutputState> state,
                                    Module1::RunOptions options = {}) {
    options.output = [state](NativeView) { return std::make_unique<MemoryOutput>(state); };
    return options;
}

} // namespace Kestrov::Testing
