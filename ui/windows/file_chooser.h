// Kestrov — the system's file chooser, for opening a position file from the
// keyboard.

#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace Kestrov {

// Shows the common item dialog over `owner`, listing .fen files with an "All
// files" choice, and returns the chosen file's path; empty when the user
// cancels or the dialog cannot be had. It opens in the folder of the file
// last converted, when there was one. COM must be initialised on the
// calling thread.
std::wstring ChoosePositionFile(HWND owner);

// Notes a file handed to a conversion: the chooser opens in its folder next.
void RememberConvertedFile(std::wstring_view path);

} // namespace Kestrov
