// Kestrov — the command-line modes, one dispatch for every program.

#include "command_modes.h"
#include "batch_files.h"
#include "job.h"
#include "message_line.h"
#include "named_files.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Kestrov {

namespace {

using Platform::StandardStream;

// Standard error for the modes without a window: remembers whether a
// message was lost.
class MessageLines {
  public:
    explicit MessageLines(const EntryPoint& entry) : entry_(entry) {}

    void Write(std::string_view text) { Note(entry_.write(StandardStream::Error, text)); }
    void Note(const SystemError& error) { lost_ = lost_ || error.Failed(); }

    // Ends the process with `status`, or with a run-time failure where a
    // message was lost.
    [[noreturn]] void End(int status) const {
        Platform::EndProcess(lost_ ? std::max(status, int{ExitRunFailure}) : status);
    }

  private:
    const EntryPoint& entry_;
    bool lost_ = false;
};

// "/NOUI FILE": converts the file named on the command line and returns the
// exit status. Broken off by the keyboard before its commit, the run wrote
// nothing, and the program ends as one broken off.
ExitStatus RunBatch(const EntryPoint& entry, NativeView commandLine, MessageLines& lines) {
    const NamedFile file = FileNamed(BatchInputPath(commandLine));
    const NativeString& path = file.path;
    const RunReport report = file.error.Failed()
                                 ? Module1::FailureReport(file.error)
                                 : RunJob(path, {}, {}, Platform::StopRunsOnInterrupt());
    if (report.outcome == RunOutcome::Stopped)
        Platform::EndProcess(Platform::InterruptedStatus());
    if (const std::optional<RunMessage> message = report.Message())
        lines.Note(entry.showMessage(*message, MessageLine(path, *message)));
    return report.Status();
}

// "--help" and "--version": text a script may catch. A write that fails (a
// full disk, a closed pipe) is an error, as in every GNU program.
int WriteStandardOutput(const EntryPoint& entry, std::string_view text, MessageLines& lines) {
    const SystemError error = entry.write(StandardStream::Output, text);
    if (!error.Failed())
        return ExitWritten;
    lines.Write(MessageLine({}, "write error" +
                                    (error.description.empty() ? "" : ": " + error.description)));
    return ExitRunFailure;
}

} // namespace

int RunCommandLine(const EntryPoint& entry, int& argc, char** argv) {
    Platform::OccupyStandardDescriptors();
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind
    MessageLines lines(entry);

    const NativeString commandLine = Platform::CommandLine(argc, argv);
    if (IsBatchMode(commandLine))
        lines.End(RunBatch(entry, commandLine, lines));

    Invocation invocation = ReadArguments(Platform::Arguments(argc, argv), ToolkitOptions());
    invocation.files = NamesExpanded(invocation.files);
    switch (invocation.action) {
    case Invocation::Action::Help:
        lines.End(WriteStandardOutput(entry, UsageText(), lines));
    case Invocation::Action::Version:
        lines.End(WriteStandardOutput(entry, VersionText(), lines));
    case Invocation::Action::Usage:
        lines.Write(UsageErrorText(invocation.error));
        lines.End(ExitUsage);
    case Invocation::Action::Batch:
        lines.End(RunBatchFiles(
            invocation, entry.progress, [&lines](std::string_view text) { lines.Write(text); },
            [](NativeString& name) {
                NamedFile file = FileNamed(name);
                name = std::move(file.path);
                return file.error;
            }));
    case Invocation::Action::Window:
        break;
    }
    return entry.window(invocation);
}

} // namespace Kestrov
