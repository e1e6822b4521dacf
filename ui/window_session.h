// Kestrov — the window's session: what a window does, whatever its toolkit.
//
// Each dropped (or chosen) file converts at once on a job of its own, beside
// any that is running; the progress display follows the job started last,
// and keeps its last text once it has ended, until another file is dropped.
// When a job ends its message is shown, and a wrong extension ends the
// program. Exit, Esc, the window manager's close and the end of the desktop
// session are one request: every job stops, the window goes at once, and the
// program ends once the jobs have returned, with nothing written.
//
// A front end (the Qt window, the Win32 one) only turns its toolkit's events
// into these calls, on its own thread, and gives the session a way to run
// work on that thread: jobs report from theirs.

#pragma once

#include "job.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string_view>

namespace Kestrov {

class WindowSession {
  public:
    // What the session asks of the window. All but `post` are called on the
    // window's thread.
    struct Window {
        // Runs `task` on the window's thread, after the tasks posted before
        // it; called from any thread, it must not wait for the window.
        std::function<void(std::function<void()> task)> post;
        std::function<void(std::string_view text)> showProgress;
        // Shows the message of a run, modally, about the file at `path`.
        std::function<void(const RunMessage& message, NativeView path)> showMessage;
        // Takes the window off the screen at once.
        std::function<void()> close;
        // Ends the program with `status`; the real one never returns.
        std::function<void(int status)> end;
    };

    explicit WindowSession(Window window, Module1::RunOptions options = {});
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;
    // Stops every job and waits for it.
    ~WindowSession();

    // A file dropped or chosen: converts it at once. With `nameFile` (one of
    // several files from the command line) its message names the file.
    void Drop(NativeView path, bool nameFile = false);

    // A file dropped or chosen that fails before it could be converted (on
    // Windows, a shortcut whose target is missing): its failure is shown as
    // a run's would be, and the progress display starts over.
    void Refuse(NativeView path, SystemError error, bool nameFile = false);

    // Exit, Esc, a close by the window manager, the end of the session: ends
    // the program with `status` once every job has stopped and returned. The
    // first status asked for stands.
    void RequestEnd(int status = ExitWritten);

    // The toolkit ends the process itself (its display connection lost):
    // every job stops, and is waited for, with no window left to close.
    void StopJobs();

    // True once the program has been asked to end.
    bool Ending() const { return endStatus_.has_value(); }
    // How many jobs are running.
    std::size_t Running() const { return jobs_.size(); }

    // The format of the jobs that start from now on.
    OutputFormat Format() const { return options_.format; }
    void SetFormat(OutputFormat format) { options_.format = format; }

  private:
    struct JobEntry {
        std::uint64_t id;
        NativeString path;
        bool nameFile;
        std::unique_ptr<Job> job;
    };

    // Called on the window's thread, through `post`.
    void Progressed(std::uint64_t id, const std::string& text);
    void Finished(std::uint64_t id, const RunReport& report);
    // Shows the message of the report about `path`, and ends the program if
    // the report says so.
    void Report(NativeView path, bool nameFile, const RunReport& report);
    // Runs `task` on the window's thread while the session lives.
    void Post(std::function<void()> task);

    Window window_;
    Module1::RunOptions options_;
    std::list<JobEntry> jobs_; // oldest first
    std::uint64_t nextId_ = 0;
    std::optional<int> endStatus_;
    std::shared_ptr<WindowSession*> self_; // a posted task finds the session through it
};

} // namespace Kestrov
