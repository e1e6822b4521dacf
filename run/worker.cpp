// Kestrov — a thread that works beside a run.

#include "worker.h"

namespace Kestrov {

namespace {

// The workers that stopped runs did not wait for.
struct LeftAlone {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

// Never destroyed: a worker left alone may still end while the program does.
LeftAlone& WorkersLeftAlone() {
    static LeftAlone& workers = *new LeftAlone;
    return workers;
}

} // namespace

Worker::~Worker() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopAsked = true;
    }
    state_->changed.notify_all();
    if (!stopped_)
        Await([&] { return state_->finished; });
    bool leaveAlone = false;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->finished) {
            leaveAlone = state_->leftAlone = true;
            std::lock_guard count(WorkersLeftAlone().mutex);
            ++WorkersLeftAlone().running;
        }
    }
    if (leaveAlone)
        thread_.detach();
    else
        thread_.join();
}

void Worker::Finish(WorkerState& state) {
    bool leftAlone = false;
    {
        std::lock_guard lock(state.mutex);
        state.finished = true;
        leftAlone = state.leftAlone;
    }
    state.changed.notify_all();
    if (leftAlone) {
        std::lock_guard count(WorkersLeftAlone().mutex);
        --WorkersLeftAlone().running;
        WorkersLeftAlone().ended.notify_all();
    }
}

void Worker::AwaitLeftAlone() {
    LeftAlone& workers = WorkersLeftAlone();
    std::unique_lock lock(workers.mutex);
    workers.ended.wait(lock, [&] { return workers.running == 0; });
}

} // namespace Kestrov
