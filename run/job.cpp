// Kestrov — a conversion run on a thread of its own.

#include "job.h"

#include <system_error>
#include <utility>

namespace Kestrov {

namespace {

// What a job's run asks of its surroundings: its progress goes to the job's
// events.
class JobServices : public RunServices {
  public:
    explicit JobServices(const Job::Events& events) : events_(events) {}

    void SetProgressText(std::string_view text) override {
        if (events_.progress)
            events_.progress(text);
    }

  private:
    const Job::Events& events_;
};

RunReport ThreadFailure(const std::system_error& error) {
    return Module1::FailureReport({error.code().value(), error.code().message()});
}

} // namespace

Job::Job(NativeString path, Module1::RunOptions options, Events events) {
    try {
        thread_ = std::jthread(Run, std::move(path), options, events);
    } catch (const std::system_error& error) {
        if (events.progress)
            events.progress("0%");
        if (events.finished)
            events.finished(ThreadFailure(error));
    }
}

void Job::Run(std::stop_token stop, NativeString path, Module1::RunOptions options, Events events) {
    JobServices services(events);
    const RunReport report = Module1::ConvertFile(path, services, std::move(stop), options);
    if (events.finished)
        events.finished(report);
}

RunReport RunJob(NativeView path, const Module1::RunOptions& options,
                 std::function<void(std::string_view text)> progress, std::stop_token stop) {
    // The caller only waits for the run: the run takes its thread, which
    // spares a process under Wine the start and end of one more thread.
    const Job::Events events{.progress = std::move(progress), .finished = {}};
    JobServices services(events);
    return Module1::ConvertFile(path, services, std::move(stop), options);
}

} // namespace Kestrov
