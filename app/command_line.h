// Kestrov — the command line: the batch switch and the path after it.

#pragma once

#include "platform.h"

namespace Kestrov {

// True when the first five characters of the command line, upper-cased, are
// "/NOUI".
bool IsBatchMode(NativeView commandLine);

// The path of a batch run: the text after the switch and the one character
// that follows it, whatever that is, as the system reads it as a name.
NativeString BatchInputPath(NativeView commandLine);

} // namespace Kestrov
