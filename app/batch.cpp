// Kestrov — batch mode: one conversion without a window.

#include "batch.h"
#include "command_line.h"
#include "module1.h"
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

ExitStatus RunBatch(NativeView commandLine, int& argc, char** argv) {
    BatchServices services;
    const RunReport report = Module1::ConvertFile(BatchInputPath(commandLine), services);
    if (const auto& message = report.message) {
        if (!DisplayVariableSet() ||
            !ShowMessageOnDisplay(message->text, message->icon, argc, argv))
            PrintMessage(message->text);
    }
    return report.Status();
}

void PrintMessage(std::string_view text) {
    std::string line(text);
    for (std::size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at))
        line.erase(at, 1);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace Kestrov
