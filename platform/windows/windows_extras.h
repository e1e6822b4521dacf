// Kestrov — what the Windows front end needs from the Windows platform layer
// beyond the common header: text conversions, the command line's parts and
// the end-session cleanup.

#pragma once

#include "platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace Kestrov::Platform {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// The system's error for a Windows error code, its text from FormatMessageW.
SystemError SystemErrorOf(unsigned long code);

// The text of a whole command line after the program's name, quoted or not,
// and the blanks after it. CommandLine() applies it to GetCommandLineW().
NativeString CommandLineAfterProgramName(const wchar_t* commandLine);

// The arguments in the text after the program's name, split by the
// system's rules (those of CommandLineToArgvW). Arguments() applies it to
// the command line.
std::vector<NativeString> SplitArguments(NativeView text);

// The path as the system's file functions take it. A path too long for the
// old limit (MAX_PATH) is made absolute and gets the "\\?\" prefix, which
// lifts the limit to what the file system allows; the prefix also turns off
// the system's own tidying of the path, so it is tidied (GetFullPathNameW)
// first. Shorter paths pass unchanged.
std::wstring SystemPath(std::wstring_view path);

// Removes every temporary armed with RemovedOnStop now. The console-control
// handler calls it; the window calls it on WM_ENDSESSION, which reaches a
// window and not the handler. Safe to call from any thread.
void RemovePendingTemporaries();

} // namespace Kestrov::Platform
