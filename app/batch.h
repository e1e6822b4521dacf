// Kestrov — "/NOUI FILE": one conversion without a window.

#pragma once

#include "command_line.h"
#include "platform.h"
#include "run_report.h"

#include <string_view>

namespace Kestrov {

// "/NOUI FILE": converts the file named on the command line and returns the
// exit status. Its message goes to a box when there is a display to show it
// on (the toolkit is loaded only then), and to standard error otherwise.
ExitStatus RunBatch(NativeView commandLine, int& argc, char** argv);

// Writes `text` to standard error as it is.
void WriteStandardError(std::string_view text);

// `status`, or a run-time failure where a write to standard error failed
// (a full disk, a closed descriptor): the message is lost, and a script
// learns that from the status, as from a GNU program.
ExitStatus WithMessagesWritten(ExitStatus status);

} // namespace Kestrov
