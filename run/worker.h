// Kestrov — a thread that works beside a run: the reader ahead of the
// rules, or the writer behind them.
//
// The run and its worker share a WorkerState, kept alive by whichever of
// them ends last. A run that waits for its worker keeps asking whether to go
// on, so a window keeps answering. A run that stops does not wait for a
// worker that is inside a system call (a slow disk's flush, a network
// share's read): it leaves it to finish alone, and the worker cleans up
// once its call returns.

#pragma once

#include "native_types.h"
#include "run_services.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace Kestrov {

struct WorkerState {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopAsked = false; // the run is done with the worker
    bool finished = false;  // the worker has returned
    bool leftAlone = false; // its run stopped without waiting for it
};

class Worker {
  public:
    Worker(std::shared_ptr<WorkerState> state, RunServices& services)
        : state_(std::move(state)), services_(services) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    // Asks the worker to stop and waits for it, unless the run stopped.
    ~Worker();

    // Starts the thread once; the system's error when it cannot.
    template <class Work> SystemError Start(Work work) {
        if (thread_.joinable())
            return {};
        try {
            thread_ = std::thread(std::move(work));
        } catch (const std::system_error& error) {
            return {error.code().value(), error.code().message()};
        }
        return {};
    }
    bool Started() const { return thread_.joinable(); }

    // Waits until `ready` holds (checked under the state's lock), asking the
    // run's services every 20 ms meanwhile; false when they say stop.
    template <class Ready> bool Await(Ready ready) {
        std::unique_lock lock(state_->mutex);
        while (!state_->changed.wait_for(lock, AskEvery, ready)) {
            lock.unlock();
            const bool keepGoing = services_.KeepGoing();
            lock.lock();
            if (!keepGoing) {
                stopped_ = true;
                return false;
            }
        }
        return true;
    }

    // The run stops: from now on nothing waits for the worker.
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }

    // Called by the worker as it returns, its cleaning up done.
    static void Finish(WorkerState& state);

    // Waits until the workers that stopped runs left alone have returned.
    static void AwaitLeftAlone();

  private:
    static constexpr std::chrono::milliseconds AskEvery{20};

    std::shared_ptr<WorkerState> state_;
    RunServices& services_;
    std::thread thread_;
    bool stopped_ = false;
};

} // namespace Kestrov
