// Kestrov — the command line.
//
// Two forms. The switch "/NOUI" at the head of the raw command-line text
// converts the path after it without a window, exactly as it always has.
// Otherwise the arguments are read as getopt_long reads them (options.h):
// options anywhere among the files ("--help", "--version", "-b FILE...",
// ...), and files to open in the window and convert there, as if dropped on
// it, when "--batch" is not among them.

#pragma once

#include "options.h"
#include "platform.h"

#include <span>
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
    // The window toolkit's own options, exactly as given ("-style", "fusion").
    std::vector<NativeString> toolkitArguments;
};

// The options every Qt program takes (QGuiApplication's and QApplication's),
// in the forms Qt reads them. They are for the window: with "--batch" they
// are a mistake.
inline constexpr Options::ToolkitOption QtOptions[] = {
    {"platform", Options::ToolkitOption::Value::Next},
    {"platformpluginpath", Options::ToolkitOption::Value::Next},
    {"platformtheme", Options::ToolkitOption::Value::Next},
    {"plugin", Options::ToolkitOption::Value::Next},
    {"qwindowgeometry", Options::ToolkitOption::Value::Next},
    {"qwindowicon", Options::ToolkitOption::Value::Next},
    {"qwindowtitle", Options::ToolkitOption::Value::Next},
    {"session", Options::ToolkitOption::Value::Next},
    {"display", Options::ToolkitOption::Value::Next},
    {"geometry", Options::ToolkitOption::Value::Next},
    {"style", Options::ToolkitOption::Value::NextOrEq},
    {"stylesheet", Options::ToolkitOption::Value::NextOrEq},
    {"reverse", Options::ToolkitOption::Value::None},
    {"widgetcount", Options::ToolkitOption::Value::None},
    // The X11 plugin's, and its short forms of the ones above.
    {"name", Options::ToolkitOption::Value::Next},
    {"title", Options::ToolkitOption::Value::Next},
    {"icon", Options::ToolkitOption::Value::Next},
    {"visual", Options::ToolkitOption::Value::Next},
    {"sync", Options::ToolkitOption::Value::None},
    {"nograb", Options::ToolkitOption::Value::None},
    {"dograb", Options::ToolkitOption::Value::None},
};

// Kestrov's own options: -b/--batch, -q/--quiet, --format=FORMAT,
// -h/--help and --version.
std::span<const Options::Option> OptionTable();

// Reads the arguments after the program's name; `toolkit` names the window
// toolkit's own options, taken whole and handed on.
Invocation ReadArguments(const std::vector<NativeString>& arguments,
                         std::span<const Options::ToolkitOption> toolkit = {});

// The text "--help" prints.
std::string UsageText();

// The text "--version" prints: name and version, copyright, licence.
std::string VersionText();

// The lines standard error shows for a mistake on the command line.
std::string UsageErrorText(std::string_view error);

// The exit status of a mistake on the command line (EX_USAGE).
inline constexpr int ExitUsage = 64;

} // namespace Kestrov
