// Kestrov — the entry points of the window module (kestrov-window.so).

#pragma once

#include <cstddef>

namespace Kestrov {

// Shows the window and runs it; returns the program's exit status.
using WindowEntry = int(int* argc, char** argv);
inline constexpr char WindowEntryName[] = "KestrovRunWindow";

// Shows one modal message box; returns false without a display.
using MessageEntry = bool(const char* text, std::size_t length, bool critical, int* argc,
                          char** argv);
inline constexpr char MessageEntryName[] = "KestrovShowMessageBox";

} // namespace Kestrov
