// Kestrov — a conversion run on a thread of its own.
//
// A job converts one file from start to end on its own thread, while whoever
// started it (a window, batch mode) goes on with its own work. It tells of
// its progress and of its end through events called on the job's thread;
// the one who started it carries them to its own thread. A job asked to stop
// returns at once, writing nothing and leaving no temporary, unless its
// output was already being put in place (then it is written), or a call the
// system holds (a flush to a slow disk) must return first. This is the one
// place where a run gets a thread of its own; batch mode's RunJob runs on
// the thread that waits for it.

#pragma once

#include "module1.h"

#include <functional>
#include <string_view>
#include <thread>

namespace Kestrov {

class Job {
  public:
    // Called on the job's own thread, progress first, in the order of the
    // run; `finished` is the last thing the job does.
    struct Events {
        std::function<void(std::string_view text)> progress;
        std::function<void(const RunReport& report)> finished;
    };

    // Starts converting `path`. A thread that cannot be had is reported
    // through `finished`, on the caller's thread, before this returns.
    Job(NativeString path, Module1::RunOptions options, Events events);
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    // Stops the job and waits for it to return.
    ~Job() = default;

    // Asks the job to stop; it returns at once, with nothing written unless
    // its output was already being put in place.
    void Stop() { thread_.request_stop(); }
    // Waits until the job has returned.
    void Wait() {
        if (thread_.joinable())
            thread_.join();
    }

  private:
    static void Run(std::stop_token stop, NativeString path, Module1::RunOptions options,
                    Events events);

    std::jthread thread_;
};

// Converts `path` on the calling thread, which has nothing else to do until
// the run returns: batch mode's run. `progress`, if any, is called on that
// thread; `stop` stops the run as Job::Stop stops a job.
RunReport RunJob(NativeView path, const Module1::RunOptions& options,
                 std::function<void(std::string_view text)> progress = {},
                 std::stop_token stop = {});

} // namespace Kestrov
