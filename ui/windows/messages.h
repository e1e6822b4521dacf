// Kestrov — how the Windows program shows a run's message: a box over the
// window, or, for a batch run, wherever a script or a person can see it.

#pragma once

#include "run_report.h"

#include <string_view>

#include <windows.h>

namespace Kestrov {

// Shows a message as a modal box titled "Kestrov", over `owner` if there is one.
void ShowMessageBox(const RunMessage& message, HWND owner);

// A batch run's message: to standard error when it goes anywhere but a
// console (a file, a pipe, NUL: a script is running us and nobody may be
// there to dismiss a box); else to the console of the program that started
// us, when there is one; else to a box when the session can show one. A
// service or a scheduled task gets none of these, and never waits.
void ShowBatchMessage(const RunMessage& message);

// Writes `text` to standard error as it is, when there is one.
void WriteStandardError(std::string_view text);

} // namespace Kestrov
