// Kestrov — conversions without a window.

#include "batch.h"
#include "job.h"
#include "message_line.h"
#include "window_module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Kestrov {

namespace {

bool DisplayVariableSet() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

void WriteStandardError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

ExitStatus RunBatch(NativeView commandLine, int& argc, char** argv) {
    const NativeString path = BatchInputPath(commandLine);
    const RunReport report = RunJob(path, {});
    if (const std::optional<RunMessage> message = report.Message()) {
        if (!DisplayVariableSet() ||
            !ShowMessageOnDisplay(message->Text("\r\n"), message->icon, argc, argv))
            WriteStandardError(MessageLine(path, *message));
    }
    return report.Status();
}

} // namespace Kestrov
