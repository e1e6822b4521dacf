// Kestrov — the command-line modes of the Windows programs.

#include "command_modes.h"
#include "batch_files.h"
#include "job.h"
#include "message_line.h"
#include "shortcut.h"
#include "wildcards.h"

namespace Kestrov {

namespace {

int RunBatch(const CommandOutput& output, NativeView commandLine) {
    const FileToConvert file = FileToOpen(BatchInputPath(commandLine));
    const NativeString& path = file.path;
    const RunReport report = file.error.Failed()
                                 ? Module1::FailureReport(file.error)
                                 : RunJob(path, {}, {}, Platform::StopRunsOnInterrupt());
    // Broken off by the keyboard before its commit: nothing was written.
    if (report.outcome == RunOutcome::Stopped)
        Platform::EndProcess(Platform::InterruptedStatus());
    if (const std::optional<RunMessage> message = report.Message())
        output.showMessage(*message, MessageLine(path, *message));
    return report.Status();
}

// "--help" and "--version": text a script may catch. A write that fails (a
// full disk, a closed pipe) is an error, as in every GNU program.
int WriteStandardOutput(const CommandOutput& output, std::string_view text) {
    const SystemError error = output.write(STD_OUTPUT_HANDLE, text);
    if (!error.Failed())
        return ExitWritten;
    (void)output.write(STD_ERROR_HANDLE, MessageLine({}, "write error: " + error.description));
    return ExitRunFailure;
}

} // namespace

std::optional<int> RunCommandLine(const CommandOutput& output, Invocation& invocation) {
    const NativeString commandLine = Platform::CommandLine(0, nullptr);
    if (IsBatchMode(commandLine))
        return RunBatch(output, commandLine);
    invocation = ReadArguments(Platform::Arguments(0, nullptr));
    invocation.files = ExpandWildcards(invocation.files);
    const auto writeError = [&output](std::string_view text) {
        (void)output.write(STD_ERROR_HANDLE, text);
    };
    switch (invocation.action) {
    case Invocation::Action::Help:
        return WriteStandardOutput(output, UsageText());
    case Invocation::Action::Version:
        return WriteStandardOutput(output, VersionText());
    case Invocation::Action::Usage:
        writeError(UsageErrorText(invocation.error));
        return ExitUsage;
    case Invocation::Action::Batch:
        return RunBatchFiles(invocation, output.progress, writeError, [](NativeString& file) {
            FileToConvert opened = FileToOpen(file);
            file = std::move(opened.path);
            return opened.error;
        });
    case Invocation::Action::Window:
        break;
    }
    return std::nullopt;
}

} // namespace Kestrov
