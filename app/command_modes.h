// Kestrov — the command-line modes, one dispatch for every program.
//
// The raw command line decides, once: "/NOUI FILE" converts without ever
// making the window; the GNU options print the usage or the version, report
// a mistake, or convert several files without a window ("--batch");
// otherwise the window is wanted. The POSIX program's main, kestrov.exe's
// wWinMain and kestrov.com's wmain all run it; they differ only in where
// the text goes and in what showing the window means.

#pragma once

#include "command_line.h"
#include "platform.h"
#include "run_report.h"

#include <functional>
#include <string_view>

namespace Kestrov {

// What a program's entry point gives the dispatch.
struct EntryPoint {
    // Writes text meant for standard output or standard error; the system's
    // error when it could not be written.
    std::function<SystemError(Platform::StandardStream stream, std::string_view text)> write;
    // Shows the message of a "/NOUI" run, `line` being its one-line form for
    // standard error; the system's error when that line could not be written.
    std::function<SystemError(const RunMessage& message, std::string_view line)> showMessage;
    // "--batch" may redraw a progress line on standard error.
    bool progress = false;
    // Shows the window, which converts `invocation`'s files, and returns the
    // program's exit status.
    std::function<int(const Invocation& invocation)> window;
};

// Runs the mode the command line asks for. A mode without the window ends
// the process with its exit status (Platform::EndProcess); the window's
// status is returned. A run without a window whose message could not be
// written to standard error (a full disk, a closed stream) ends with status
// 1 at least: the message is lost, and a script learns that from the
// status, as from a GNU program. `argc` and `argv` are main's (the toolkit
// may take some out); Windows reads its own command line.
int RunCommandLine(const EntryPoint& entry, int& argc, char** argv);

} // namespace Kestrov
