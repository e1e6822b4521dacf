// Kestrov — the file a name given to the program stands for, as Windows
// opens it.

#pragma once

#include "platform.h"

#include <optional>
#include <string>

namespace Kestrov {

// The target of the shortcut (.lnk) `path`, read without any user interface
// and without searching for a target that moved; nothing when the file is no
// shortcut or names no file.
std::optional<std::wstring> ShortcutTarget(const std::wstring& path);

// What a name from the command line, a drop or the file chooser stands for.
struct FileToConvert {
    NativeString path; // the file to convert, or the shortcut whose target is missing
    SystemError error; // that shortcut's failure, to be reported in place of a run
};

// The file to convert for a name from the command line or a drop: blanks
// and dots at its end dropped, as the system drops them when it opens a file
// (also from a quoted name), and a shortcut replaced by its target. A
// shortcut that names no file stays itself, and is refused for its extension.
// A shortcut whose target the system cannot find stays itself too, with the
// system's error for the target, its description naming the shortcut and the
// target ("File not found. (the shortcut A.lnk points to C:\B.fen)").
FileToConvert FileToOpen(NativeView given);

} // namespace Kestrov
