// Kestrov — file names with wildcards on Windows, where the program and not
// the shell expands them: cmd and PowerShell hand over `*.fen` as it stands.

#pragma once

#include "platform.h"

#include <string_view>
#include <vector>

namespace Kestrov {

// True when `name` matches `pattern`, ignoring case: "*" stands for any
// characters, "?" for one.
bool MatchesWildcard(std::wstring_view name, std::wstring_view pattern);

// Each argument whose file name holds "*" or "?" (which no Windows name
// holds) replaced by the files it matches, in name order, folders left out;
// one that matches nothing stays as it is, and is reported as not found.
std::vector<NativeString> ExpandWildcards(const std::vector<NativeString>& arguments);

} // namespace Kestrov
