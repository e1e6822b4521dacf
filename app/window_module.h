// Kestrov — the window program, loaded only when it is needed.
//
// The window, its pictures and the toolkit live in a module beside the
// program (kestrov-window.so), so that a batch conversion starts without
// loading them.

#pragma once

#include "run_report.h"

#include <string_view>

namespace Kestrov {

// Shows the window and waits for drops; returns the program's exit status.
int RunWindowModule(int& argc, char** argv);

// Shows a message box on the display; false when there is no display to show
// it on, or the window module cannot be loaded.
bool ShowMessageOnDisplay(std::string_view text, MessageIcon icon, int& argc, char** argv);

} // namespace Kestrov
