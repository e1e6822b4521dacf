// Kestrov — how the Windows program shows a run's message: a box over the
// window, or, for a batch run, wherever a script or a person can see it.

#pragma once

#include "platform.h"
#include "run_report.h"

#include <string_view>

#include <windows.h>

namespace Kestrov {

// Shows a message as a modal box titled "Kestrov", over `owner` if there is one.
void ShowMessageBox(const RunMessage& message, HWND owner);

// Where text for a script went.
struct ScriptText {
    bool delivered = false; // false: no redirection and no console to take it
    SystemError error;      // the redirection refused it (a full disk, say)
};

// Writes text for a script or a person at a prompt: to standard output or
// error when it goes anywhere but a console (a file, a pipe, NUL: a script
// runs us); else to the console of the program that started us (cmd, say).
ScriptText WriteForScript(Platform::StandardStream stream, std::string_view text);

// A batch run's message: `line` for a script or a prompt, else the message in
// a box when the session can show one. A service or a scheduled task gets
// neither, and never waits for a click. The system's error when the
// redirection refused the line.
SystemError ShowBatchMessage(const RunMessage& message, std::string_view line);

} // namespace Kestrov
