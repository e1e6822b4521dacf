// Kestrov — the system's file chooser, for opening a position file from the
// keyboard.

#pragma once

#include <string>

#include <windows.h>

namespace Kestrov {

// Shows the common item dialog over `owner`, listing .fen files with an "All
// files" choice, and returns the chosen file's path; empty when the user
// cancels or the dialog cannot be had. COM must be initialised on the
// calling thread.
std::wstring ChoosePositionFile(HWND owner);

} // namespace Kestrov
