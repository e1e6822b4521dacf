// Kestrov — program start.

#include "batch.h"
#include "batch_files.h"
#include "command_line.h"
#include "message_line.h"
#include "platform.h"
#include "window_module.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// "--help" and "--version": text a script may catch. A write that fails (a
// full disk, a closed descriptor) is an error, as in every GNU program.
int WriteStandardOutput(const std::string& text) {
    errno = 0;
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return Kestrov::ExitWritten;
    const int error = errno;
    Kestrov::WriteStandardError(Kestrov::MessageLine(
        {}, std::string("write error") + (error ? ": " + std::string(std::strerror(error)) : "")));
    return Kestrov::ExitRunFailure;
}

} // namespace

int main(int argc, char** argv) {
    using namespace Kestrov;
    Platform::OccupyStandardDescriptors();
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind

    const NativeString commandLine = Platform::CommandLine(argc, argv);
    if (IsBatchMode(commandLine))
        Platform::EndProcess(WithMessagesWritten(RunBatch(commandLine, argc, argv)));

    const Invocation invocation = ReadArguments(Platform::Arguments(argc, argv), QtOptions);
    switch (invocation.action) {
    case Invocation::Action::Help:
        Platform::EndProcess(WriteStandardOutput(UsageText()));
    case Invocation::Action::Version:
        Platform::EndProcess(WriteStandardOutput(VersionText()));
    case Invocation::Action::Usage:
        WriteStandardError(UsageErrorText(invocation.error));
        Platform::EndProcess(ExitUsage);
    case Invocation::Action::Batch:
        Platform::EndProcess(WithMessagesWritten(
            RunBatchFiles(invocation, Platform::StandardErrorIsTerminal(), WriteStandardError)));
    case Invocation::Action::Window:
        break;
    }
    return RunWindowModule(argc, argv);
}
