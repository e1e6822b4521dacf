// Kestrov — the command line.
//
// Two forms. The switch "/NOUI" at the head of the raw command-line text
// converts the path after it without a window, exactly as it always has.
// Otherwise the arguments are read one by one in the GNU way: options when the
// first one starts with "-" ("--help", "--version", "--batch FILE...", ...),
// or files to open in the window and convert there, as if dropped on it.

#pragma once

#include "platform.h"

#include <string>
#include <vector>

namespace Kestrov {

// True when the first five characters of the command line, upper-cased, are
// "/NOUI".
bool IsBatchMode(NativeView commandLine);

// The path of a "/NOUI" run: the text after the switch and the one character
// that follows it, whatever that is, as the system reads it as a name (on
// Windows without trailing blanks). Double quotes around a path with blanks
// are removed, unless the text as given names an existing file: quotes are
// legal in POSIX file names, and such a file is converted under its own name.
NativeString BatchInputPath(NativeView commandLine);

// What the arguments ask for, when the command line is not a "/NOUI" one.
struct Invocation {
    enum class Action {
        Window,  // show the window; convert `files` in it, one after another
        Batch,   // convert `files` without a window
        Help,    // print the usage
        Version, // print the name and version
        Usage,   // a mistake on the command line: `error` says which
    };

    Action action = Action::Window;
    std::vector<NativeString> files;
    bool quiet = false;          // no progress line, no line per written file
    bool standardFormat = false; // "--format=standard"
    std::string error;           // for Action::Usage, UTF-8
};

// Reads the arguments after the program's name.
Invocation ReadArguments(const std::vector<NativeString>& arguments);

// The text "--help" prints.
std::string UsageText();

// The lines standard error shows for a mistake on the command line.
std::string UsageErrorText(std::string_view error);

// The exit status of a mistake on the command line (EX_USAGE).
inline constexpr int ExitUsage = 64;

} // namespace Kestrov
