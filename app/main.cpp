// Kestrov — program start.

#include "batch.h"
#include "batch_files.h"
#include "command_line.h"
#include "platform.h"
#include "window_module.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace Kestrov;
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind

    const NativeString commandLine = Platform::CommandLine(argc, argv);
    if (IsBatchMode(commandLine))
        Platform::EndProcess(RunBatch(commandLine, argc, argv));

    const Invocation invocation = ReadArguments(Platform::Arguments(argc, argv));
    switch (invocation.action) {
    case Invocation::Action::Help:
        std::fputs(UsageText().c_str(), stdout);
        Platform::EndProcess(ExitWritten);
    case Invocation::Action::Version:
        std::puts("kestrov " KESTROV_VERSION_TEXT);
        Platform::EndProcess(ExitWritten);
    case Invocation::Action::Usage:
        WriteStandardError(UsageErrorText(invocation.error));
        Platform::EndProcess(ExitUsage);
    case Invocation::Action::Batch:
        Platform::EndProcess(
            RunBatchFiles(invocation, Platform::StandardErrorIsTerminal(), WriteStandardError));
    case Invocation::Action::Window:
        break;
    }
    return RunWindowModule(argc, argv);
}
