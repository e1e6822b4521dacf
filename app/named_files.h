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
// target); on POSIX the name itself.
NativeString FileNamed(NativeView given);

// The files the names on the command line stand for, each as FileNamed
// takes it. On Windows a name with wildcards, which the shell leaves to the
// program, stands for the files it matches; on POSIX the shell expanded them.
std::vector<NativeString> FilesNamed(const std::vector<NativeString>& names);

} // namespace Kestrov
