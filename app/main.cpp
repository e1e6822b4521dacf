// Kestrov — program start.

#include "batch.h"
#include "command_line.h"
#include "platform.h"
#include "window_module.h"

int main(int argc, char** argv) {
    using namespace Kestrov;
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind

    const NativeString commandLine = Platform::CommandLine(argc, argv);
    if (IsBatchMode(commandLine))
        Platform::EndProcess(RunBatch(commandLine, argc, argv));
    return RunWindowModule(argc, argv);
}
