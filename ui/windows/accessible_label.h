// Kestrov — what a screen reader is told about the window's two labels
// where the system's own proxy says too little (some give every control the
// role "client" and no action): Exit is a push button whose default action
// presses it, and the progress display a progress bar whose value is its
// text. The rest (name, place, state) is the system's proxy's.

#pragma once

#include <windows.h>

namespace Kestrov {

enum class AccessibleRole { PushButton, ProgressBar };

// Answers WM_GETOBJECT for `control` with its own accessible object from now
// on. Pressing a push button posts it BM_CLICK, as a click does.
void MakeAccessible(HWND control, AccessibleRole role);

} // namespace Kestrov
