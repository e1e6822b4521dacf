// Kestrov — the window's JPEG picture, decoded from the program's resources.

#pragma once

#include <windows.h>

namespace Kestrov {

// Decodes the JPEG resource `name` (RCDATA) with the Windows Imaging
// Component and scales it to width x height when its own size differs.
// Returns a top-down 32-bit DIB section, or nullptr when it cannot be had.
// COM must be initialised on the calling thread.
HBITMAP LoadJpegResource(HINSTANCE instance, const wchar_t* name, int width, int height);

} // namespace Kestrov
