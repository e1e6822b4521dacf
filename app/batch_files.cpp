// Kestrov — "--batch FILE...": conversions of several files without a window.

#include "batch_files.h"
#include "job.h"
#include "message_line.h"
#include "progress_line.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace Kestrov {

namespace {

constexpr auto ProgressRedraw = std::chrono::milliseconds(250);

// The progress of a "--batch" run on a terminal: one line, redrawn in place a
// few times a second, naming the file, its percentage and how many files are
// done, never wider than the terminal is at that moment.
class TerminalProgress {
  public:
    TerminalProgress(bool shown, const LineWriter& write) : shown_(shown), write_(write) {}
    ~TerminalProgress() { Clear(); }

    void Start(NativeView path, std::size_t index, std::size_t count) {
        name_ = Platform::PathForDisplay(path);
        index_ = index;
        count_ = count;
        lastDrawn_ = {};
    }

    // Takes the line off the screen before another line is written.
    void Clear() {
        if (drawn_)
            write_(Platform::ClearTerminalLine);
        drawn_ = false;
        Platform::SetTerminalLineShown(false);
    }

    // Called on the job's thread, while the caller waits for the job.
    void SetProgressText(std::string_view text) {
        const auto now = std::chrono::steady_clock::now();
        // "0%" after a failure is for the window's label; its message follows.
        if (!shown_ || !text.ends_with(" %") || now - lastDrawn_ < ProgressRedraw)
            return;
        lastDrawn_ = now;
        drawn_ = true;
        Platform::SetTerminalLineShown(true); // a signal now clears it
        write_(Platform::ClearTerminalLine +
               ProgressLine(name_, text, index_, count_, Platform::StandardErrorColumns()));
    }

  private:
    bool shown_;
    const LineWriter& write_;
    bool drawn_ = false;
    std::string name_;
    std::size_t index_ = 0;
    std::size_t count_ = 0;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

} // namespace

ExitStatus RunBatchFiles(const Invocation& invocation, bool terminal, const LineWriter& write) {
    TerminalProgress progress(!invocation.quiet && terminal, write);
    Module1::RunOptions options;
    options.format = invocation.standardFormat ? OutputFormat::Standard : OutputFormat::Original;
    ExitStatus worst = ExitWritten;
    const std::stop_token interrupt = Platform::StopRunsOnInterrupt();
    const std::size_t count = invocation.files.size();
    for (std::size_t index = 0; index < count; ++index) {
        const NativeString& path = invocation.files[index];
        progress.Start(path, index, count);
        const RunReport report = RunJob(
            path, options, [&progress](std::string_view text) { progress.SetProgressText(text); },
            interrupt);
        progress.Clear();
        // Broken off by the keyboard before its commit: nothing was written.
        if (report.outcome == RunOutcome::Stopped)
            Platform::EndProcess(Platform::InterruptedStatus());
        if (report.outcome == RunOutcome::Written && !invocation.quiet)
            write(MessageLine(path, "written as " + PathInMessage(Module1::OutputPathFor(path))));
        if (const std::optional<RunMessage> message = report.Message())
            write(MessageLine(path, *message));
        worst = std::max(worst, report.Status());
    }
    return worst;
}

} // namespace Kestrov
