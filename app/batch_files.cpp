// Kestrov — "--batch FILE...": conversions of several files without a window.

#include "batch_files.h"
#include "job.h"
#include "message_line.h"
#include "progress_line.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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
            write_(Erasure());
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
        const std::string erasure = drawn_ ? Erasure() : Platform::ClearTerminalLine;
        const std::string line =
            ProgressLine(name_, text, index_, count_, Platform::StandardErrorColumns());
        drawn_ = true;
        drawnWidth_ = TerminalWidth(line);
        Platform::SetTerminalLineShown(true); // a signal now clears it
        write_(erasure + line);
    }

  private:
    // What takes the line drawn last off the screen and leaves the cursor at
    // the start of its row. A terminal made narrower since then has wrapped
    // the line onto more rows, as tmux, VTE, Konsole and most others rewrap
    // their lines, with the cursor after its end: the rows above go too.
    // Each row is cleared on its own (erasing to the end of the screen from
    // its top left corner would push the screen into tmux's history).
    std::string Erasure() const {
        const int columns = Platform::StandardErrorColumns();
        const std::size_t above = columns > 0 && drawnWidth_ > static_cast<std::size_t>(columns)
                                      ? (drawnWidth_ - 1) / static_cast<std::size_t>(columns)
                                      : 0;
        if (above == 0)
            return Platform::ClearTerminalLine;
        const std::string up = "\033[" + std::to_string(above) + "A";
        std::string erasure = "\r" + up + "\033[K";
        for (std::size_t row = 0; row < above; ++row)
            erasure += "\033[B\033[K";
        return erasure + up;
    }

    bool shown_;
    const LineWriter& write_;
    bool drawn_ = false;
    std::size_t drawnWidth_ = 0; // the columns of the line drawn last
    std::string name_;
    std::size_t index_ = 0;
    std::size_t count_ = 0;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

// The outputs a run has written, so that a later file of the same run never
// replaces one: two inputs whose names differ only in case map to one
// ".PGN" (a case-sensitive system keeps both inputs, a case-insensitive one
// has one file under both names).
class WrittenOutputs {
  public:
    void Add(NativeView input, NativeView output) {
        Platform::FileIdentity identity;
        if (Platform::IdentityOf(output, identity))
            written_.push_back({identity, NativeString(input)});
    }

    // The input that wrote the file now at `output`, or nullptr.
    const NativeString* WrittenFrom(NativeView output) const {
        Platform::FileIdentity identity;
        if (written_.empty() || !Platform::IdentityOf(output, identity))
            return nullptr;
        for (const Written& written : written_)
            if (written.identity == identity)
                return &written.input;
        return nullptr;
    }

  private:
    struct Written {
        Platform::FileIdentity identity;
        NativeString input;
    };
    std::vector<Written> written_;
};

} // namespace

ExitStatus RunBatchFiles(const Invocation& invocation, bool terminal, const LineWriter& write,
                         const FileOpener& open) {
    TerminalProgress progress(!invocation.quiet && terminal, write);
    Module1::RunOptions options;
    options.format = invocation.standardFormat ? OutputFormat::Standard : OutputFormat::Original;
    ExitStatus worst = ExitWritten;
    WrittenOutputs outputs;
    const std::stop_token interrupt = Platform::StopRunsOnInterrupt();
    const std::size_t count = invocation.files.size();
    for (std::size_t index = 0; index < count; ++index) {
        NativeString path = invocation.files[index];
        if (SystemError error = open ? open(path) : SystemError{}; error.Failed()) {
            const RunReport report = Module1::FailureReport(std::move(error));
            write(MessageLine(path, *report.Message()));
            worst = WorseStatus(worst, report.Status());
            continue;
        }
        const NativeString output = Module1::OutputPathFor(path);
        if (const NativeString* first = outputs.WrittenFrom(output)) {
            write(MessageLine(path, "not converted: " + PathInMessage(output) +
                                        " was written from " + PathInMessage(*first) +
                                        " in this run, and is kept"));
            worst = WorseStatus(worst, ExitRunFailure);
            continue;
        }
        progress.Start(path, index, count);
        const RunReport report = RunJob(
            path, options, [&progress](std::string_view text) { progress.SetProgressText(text); },
            interrupt);
        progress.Clear();
        // Broken off by the keyboard before its commit: nothing was written.
        if (report.outcome == RunOutcome::Stopped)
            Platform::EndProcess(Platform::InterruptedStatus());
        if (report.outcome == RunOutcome::Written) {
            if (index + 1 < count) // only a later file can meet it
                outputs.Add(path, output);
            if (!invocation.quiet)
                write(MessageLine(path, "written as " + PathInMessage(output)));
        }
        if (const std::optional<RunMessage> message = report.Message())
            write(MessageLine(path, *message));
        worst = WorseStatus(worst, report.Status());
    }
    return worst;
}

} // namespace Kestrov
