// Kestrov — the command line: the batch switch and the path after it.

#pragma once

#include "platform.h"

namespace Kestrov {

// True when the first five characters of the command line, upper-cased, are
// "/NOUI".
bool IsBatchMode(NativeView commandLine);

// The path of a batch run: the text after the switch and the one character
// that follows it, whatever that is. Double quotes around a path with blanks
// are removed, unless the text as given names an existing file: quotes are
// legal in POSIX file names, and such a file is converted under its own name.
NativeString BatchInputPath(NativeView commandLine);

} // namespace Kestrov
