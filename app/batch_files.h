// Kestrov — "--batch FILE...": conversions of several files without a window.

#pragma once

#include "command_line.h"
#include "run_report.h"

#include <functional>
#include <string_view>

namespace Kestrov {

// Writes text for a person or a script to read: standard error, or where the
// system keeps it.
using LineWriter = std::function<void(std::string_view text)>;

// Turns a file named on the command line into the one the system opens for
// it (on Windows, a shortcut into its target); a failure is reported for the
// file in place of its run.
using FileOpener = std::function<SystemError(NativeString& file)>;

// Converts each file in turn, carrying on after a failed one. Messages, and a
// line for each file written unless quiet, go to `write` as "kestrov: FILE:
// ..."; while a `terminal` watches, a progress line is redrawn a few times a
// second. Each file is taken through `open`, if given, first. Returns the
// highest exit status of them all.
ExitStatus RunBatchFiles(const Invocation& invocation, bool terminal, const LineWriter& write,
                         const FileOpener& open = {});

} // namespace Kestrov
