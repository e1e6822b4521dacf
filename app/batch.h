// Kestrov — batch mode: one conversion without a window.

#pragma once

#include "platform.h"
#include "run_report.h"

#include <string_view>

namespace Kestrov {

// Converts the file named on the command line and returns the exit status.
// Its message goes to a box when there is a display to show it on (the
// toolkit is loaded only then), and to standard error otherwise.
ExitStatus RunBatch(NativeView commandLine, int& argc, char** argv);

// Writes a message to standard error, a line for each of its lines.
void PrintMessage(std::string_view text);

} // namespace Kestrov
