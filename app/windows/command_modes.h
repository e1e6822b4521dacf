// Kestrov — the command-line modes of the Windows programs, which convert or
// print without the window: "/NOUI FILE" and the GNU options. kestrov.exe
// and its console companion kestrov.com both run them; they differ only in
// where the text goes.

#pragma once

#include "command_line.h"
#include "run_report.h"

#include <functional>
#include <optional>
#include <string_view>

#include <windows.h>

namespace Kestrov {

struct CommandOutput {
    // Writes text meant for standard output or standard error
    // (STD_OUTPUT_HANDLE, STD_ERROR_HANDLE); the system's error when the
    // text could not be written.
    std::function<SystemError(DWORD stream, std::string_view text)> write;
    // Shows the message of a "/NOUI" run; `line` is its one-line form.
    std::function<void(const RunMessage& message, std::string_view line)> showMessage;
    // "--batch" may redraw a progress line on standard error.
    bool progress = false;
};

// Runs the command line's mode when it needs no window and returns its exit
// status. Nothing when the window is wanted: `invocation` then says what to
// convert in it (the window takes each as the system opens it). Names with
// wildcards are expanded (the shell leaves them to the program), and every
// file converted here is taken as the system opens it (a shortcut as its
// target; a shortcut whose target is missing reported as such).
std::optional<int> RunCommandLine(const CommandOutput& output, Invocation& invocation);

} // namespace Kestrov
