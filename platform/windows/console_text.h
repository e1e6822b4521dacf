// Kestrov — text for a person or a script on Windows: a console shows it
// through the wide-character console API; a file or a pipe gets it in the
// console's output code page with lines ended by CR LF, as the system's own
// command-line tools write.

#pragma once

#include "native_types.h"
#include "platform.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace Kestrov::Platform {

// The code page text redirected to a file or a pipe is written in: the
// output code page of the console we are part of, else the system's OEM code
// page, which a console starts with.
UINT TextCodePage();

// UTF-8 text in `codePage`, as bytes. A character the code page lacks becomes
// the nearest it has (the system's best fit: "ł" as "l"), else "?".
std::string InCodePage(std::string_view utf8, UINT codePage);

// `text` with each line ended by CR LF: a line feed without a carriage
// return before it gets one.
std::string WithCrLf(std::string_view text);

// The handle of a standard stream, as the program was started with it.
HANDLE StandardHandle(StandardStream stream);

// True when `handle` is a console's screen.
bool IsConsole(HANDLE handle);

// Writes UTF-8 text to `handle`: through WriteConsoleW to a console, else in
// TextCodePage() with lines ended by CR LF. The system's error when not all
// of it could be written (a full disk, a closed pipe); none when there is no
// handle to write to, as for a program started without one.
SystemError WriteText(HANDLE handle, std::string_view utf8);

// Lets a console read the terminal sequences of a progress line; false when
// it cannot.
bool ConsoleReadsSequences(HANDLE handle);

} // namespace Kestrov::Platform
