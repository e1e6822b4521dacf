// Kestrov — the code unit of a file name here: UTF-16.

#pragma once

namespace Kestrov {

// Windows names files in UTF-16; wchar_t is 16 bits wide there.
using NativeChar = wchar_t;

} // namespace Kestrov
