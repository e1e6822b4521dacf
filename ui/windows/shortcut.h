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

// The file to convert for a name from the command line or a drop: blanks
// and dots at its end dropped, as the system drops them when it opens a file
// (also from a quoted name), and a shortcut replaced by its target. A
// shortcut that names no file stays itself, and is refused for its extension.
NativeString FileToOpen(NativeView given);

} // namespace Kestrov
