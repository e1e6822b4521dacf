// Kestrov — the code unit of a file name here: a byte.

#pragma once

namespace Kestrov {

// File names are bytes on POSIX systems, whatever they decode to.
using NativeChar = char;

} // namespace Kestrov
