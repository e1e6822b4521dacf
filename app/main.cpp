// Kestrov — program start on POSIX.
//
// The command-line modes run without the toolkit; a "/NOUI" run's message
// goes to a box when there is a display to show it on (the window module is
// loaded only then), and to standard error otherwise.

#include "command_modes.h"
#include "platform.h"
#include "window_module.h"

#include <cstdlib>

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

int main(int argc, char** argv) {
    using namespace Kestrov;
    const EntryPoint entry{
        .write = Platform::WriteStandard,
        .showMessage = [&argc, argv](const RunMessage& message,
                                     std::string_view line) -> SystemError {
            if (DisplayVariableSet() &&
                ShowMessageOnDisplay(message.Text("\r\n"), message.icon, argc, argv))
                return {};
            return Platform::WriteStandard(Platform::StandardStream::Error, line);
        },
        .progress = Platform::StandardErrorIsTerminal(),
        .window = [&argc, argv](const Invocation&) { return RunWindowModule(argc, argv); },
    };
    return RunCommandLine(entry, argc, argv);
}
