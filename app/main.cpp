// Kestrov — program start.

#include "command_line.h"
#include "platform.h"
#include "startup.h"

int main(int argc, char** argv) {
    using namespace Kestrov;
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind

    // Taken before the toolkit removes the arguments it knows from argv.
    const NativeString commandLine = Platform::CommandLine(argc, argv);
    if (IsBatchMode(commandLine))
        RunBatch(commandLine, argc, argv);
    return RunWindow(argc, argv);
}
