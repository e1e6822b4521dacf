// Kestrov — the command-line modes of the Windows programs.

#include "command_modes.h"
#include "batch_files.h"
#include "message_line.h"
#include "module1.h"
#include "shortcut.h"
#include "wildcards.h"

namespace Kestrov {

namespace {

int RunBatch(const CommandOutput& output, NativeView commandLine) {
    BatchServices services;
    const NativeString path = FileToOpen(BatchInputPath(commandLine));
    const RunReport report = Module1::ConvertFile(path, services);
    if (report.message)
        output.showMessage(*report.message, MessageLine(path, report.message->text));
    return report.Status();
}

} // namespace

std::optional<int> RunCommandLine(const CommandOutput& output, Invocation& invocation) {
    const NativeString commandLine = Platform::CommandLine(0, nullptr);
    if (IsBatchMode(commandLine))
        return RunBatch(output, commandLine);
    invocation = ReadArguments(Platform::Arguments(0, nullptr));
    invocation.files = ExpandWildcards(invocation.files);
    for (NativeString& file : invocation.files)
        file = FileToOpen(file);
    const auto writeError = [&output](std::string_view text) {
        output.write(STD_ERROR_HANDLE, text);
    };
    switch (invocation.action) {
    case Invocation::Action::Help:
        output.write(STD_OUTPUT_HANDLE, UsageText());
        return ExitWritten;
    case Invocation::Action::Version:
        output.write(STD_OUTPUT_HANDLE, VersionText());
        return ExitWritten;
    case Invocation::Action::Usage:
        writeError(UsageErrorText(invocation.error));
        return ExitUsage;
    case Invocation::Action::Batch:
        return RunBatchFiles(invocation, output.progress, writeError);
    case Invocation::Action::Window:
        break;
    }
    return std::nullopt;
}

} // namespace Kestrov
