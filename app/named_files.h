// Kestrov — what the command line's names stand for on this system; each
// system has its own implementation (posix/, windows/), chosen by the build.

#pragma once

#include "options.h"
#include "platform.h"

#include <span>
#include <vector>

namespace Kestrov {

// The window toolkit's own options that the arguments may hold, taken whole
// and handed on: Qt's on POSIX; none on Windows, whose window takes none.
std::span<const Options::ToolkitOption> ToolkitOptions();

// The file to convert for a name from the command line: on Windows as the
// system opens it (blanks and dots at its end dropped, a shortcut as its
// target); on POSIX the name itself. A shortcut whose target is missing
// stays the path, with the failure to report in place of its run.
struct NamedFile {
    NativeString path;
    SystemError error;
};
NamedFile FileNamed(NativeView given);

// The names on the command line, each taken through FileNamed when its turn
// comes. On Windows a name with wildcards, which the shell leaves to the
// program, stands for the names it matches; on POSIX the shell expanded them.
std::vector<NativeString> NamesExpanded(const std::vector<NativeString>& names);

} // namespace Kestrov
