// Kestrov — the window's session: what a window does, whatever its toolkit.

#include "window_session.h"

#include <algorithm>
#include <string>

namespace Kestrov {

WindowSession::WindowSession(Window window, Module1::RunOptions options)
    : window_(std::move(window)), options_(options), self_(std::make_shared<WindowSession*>(this)) {
}

WindowSession::~WindowSession() {
    *self_ = nullptr; // tasks still on their way find no session
    for (JobEntry& running : jobs_)
        running.job->Stop();
    jobs_.clear(); // each waits for its job
}

void WindowSession::Post(std::function<void()> task) {
    // The weak pointer is read on the window's thread only, where the
    // session is also destroyed.
    window_.post([self = std::weak_ptr(self_), task = std::move(task)] {
        if (const auto session = self.lock(); session && *session)
            task();
    });
}

void WindowSession::Drop(NativeView path, bool nameFile) {
    if (Ending())
        return; // a drop that came in while the program ends
    const std::uint64_t id = nextId_++;
    JobEntry& running = jobs_.emplace_back(JobEntry{id, NativeString(path), nameFile, nullptr});
    // A change of format waits for the next drop.
    running.job = std::make_unique<Job>(
        running.path, options_,
        Job::Events{.progress =
                        [this, id](std::string_view text) {
                            Post([this, id, text = std::string(text)] { Progressed(id, text); });
                        },
                    .finished =
                        [this, id](const RunReport& report) {
                            Post([this, id, report] { Finished(id, report); });
                        }});
}

void WindowSession::Refuse(NativeView path, SystemError error, bool nameFile) {
    if (Ending())
        return;
    // As a job that fails at once: a job started before no longer shows its
    // progress, and the display reads as after a failed run.
    const std::uint64_t id = nextId_++;
    const RunReport report = Module1::FailureReport(std::move(error));
    Post([this, id, path = NativeString(path), nameFile, report] {
        Progressed(id, std::string(Module1::StartProgress));
        Report(path, nameFile, report);
    });
}

void WindowSession::Progressed(std::uint64_t id, const std::string& text) {
    // Only the job started last: once it has ended, its last text stays until
    // another file is dropped, and an older job still running never shows.
    if (!Ending() && id + 1 == nextId_)
        window_.showProgress(text);
}

void WindowSession::Finished(std::uint64_t id, const RunReport& report) {
    const auto running = std::find_if(jobs_.begin(), jobs_.end(),
                                      [id](const JobEntry& job) { return job.id == id; });
    if (running == jobs_.end() || Ending())
        return; // ended with the program
    const NativeString path = running->path;
    const bool nameFile = running->nameFile;
    jobs_.erase(running); // it has returned, or is returning
    Report(path, nameFile, report);
}

void WindowSession::Report(NativeView path, bool nameFile, const RunReport& report) {
    if (Ending())
        return;
    if (std::optional<RunMessage> message = report.Message()) {
        if (nameFile)
            message->lines.insert(message->lines.begin(), Platform::PathForDisplay(path) + ":");
        window_.showMessage(*message, path);
    }
    if (report.EndsProgram())
        RequestEnd(report.Status());
}

void WindowSession::StopJobs() {
    if (!endStatus_)
        endStatus_ = ExitWritten; // ends no program: the toolkit does
    for (JobEntry& running : jobs_)
        running.job->Stop();
    jobs_.clear(); // each waits for its job
}

void WindowSession::RequestEnd(int status) {
    if (Ending())
        return;
    endStatus_ = status;
    for (JobEntry& running : jobs_)
        running.job->Stop();
    window_.close();
    jobs_.clear(); // each waits for its job
    window_.end(*endStatus_);
}

} // namespace Kestrov
