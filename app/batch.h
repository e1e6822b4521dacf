// Kestrov — batch mode: one conversion without a window.

#pragma once

#include "platform.h"

#include <string_view>

namespace Kestrov {

// Converts the file named on the command line, then ends the program. The
// toolkit is loaded only when a message has to be shown on a display.
[[noreturn]] void RunBatch(NativeView commandLine, int& argc, char** argv);

// Writes a message to standard error, a line for each of its lines.
void PrintMessage(std::string_view text);

} // namespace Kestrov
