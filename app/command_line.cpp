// Kestrov — the command line.

#include "command_line.h"
#include "upper_case.h"

#include <algorithm>

namespace Kestrov {

namespace {

constexpr std::string_view BatchSwitch = "/NOUI";

bool Is(NativeView argument, std::string_view ascii) {
    return std::equal(argument.begin(), argument.end(), ascii.begin(), ascii.end(),
                      [](NativeChar unit, char c) { return unit == NativeChar(c); });
}

std::string Utf8Of(NativeView argument) {
    return Platform::PathForDisplay(argument);
}

} // namespace

bool IsBatchMode(NativeView commandLine) {
    const std::size_t units = CharacterUnits(commandLine, BatchSwitch.size());
    const NativeString head = UpperCase(commandLine.substr(0, units));
    return head.size() == BatchSwitch.size() &&
           std::equal(head.begin(), head.end(), BatchSwitch.begin(),
                      [](NativeChar unit, char want) { return unit == NativeChar(want); });
}

NativeString BatchInputPath(NativeView commandLine) {
    // The switch and the one character after it, whatever it is.
    NativeString path(Platform::WithoutIgnoredEnd(
        commandLine.substr(CharacterUnits(commandLine, BatchSwitch.size() + 1))));
    if (!Platform::Exists(path))
        std::erase(path, NativeChar('"'));
    return path;
}

Invocation ReadArguments(const std::vector<NativeString>& arguments) {
    Invocation invocation;
    if (arguments.empty() || arguments.front().empty() || arguments.front()[0] != '-') {
        invocation.files = arguments; // files to open in the window
        return invocation;
    }
    bool optionsEnded = false;
    bool batch = false;
    for (const NativeString& argument : arguments) {
        if (optionsEnded || argument.empty() || argument[0] != '-' || Is(argument, "-")) {
            invocation.files.push_back(argument);
        } else if (Is(argument, "--")) {
            optionsEnded = true;
        } else if (Is(argument, "--help") || Is(argument, "-h")) {
            invocation.action = Invocation::Action::Help;
            return invocation;
        } else if (Is(argument, "--version")) {
            invocation.action = Invocation::Action::Version;
            return invocation;
        } else if (Is(argument, "--batch") || Is(argument, "-b")) {
            batch = true;
        } else if (Is(argument, "--quiet") || Is(argument, "-q")) {
            invocation.quiet = true;
        } else if (Is(argument, "--format=standard")) {
            invocation.standardFormat = true;
        } else if (Is(argument, "--format=original")) {
            invocation.standardFormat = false;
        } else {
            invocation.action = Invocation::Action::Usage;
            invocation.error =
                (Utf8Of(argument).starts_with("--format")
                     ? "unknown format in '" + Utf8Of(argument) + "' (standard or original)"
                     : "unknown option '" + Utf8Of(argument) + "'");
            return invocation;
        }
    }
    if (batch) {
        invocation.action = Invocation::Action::Batch;
        if (invocation.files.empty()) {
            invocation.action = Invocation::Action::Usage;
            invocation.error = "--batch needs at least one FILE";
        }
    }
    return invocation;
}

std::string UsageErrorText(std::string_view error) {
    return "kestrov: " + std::string(error) + "\nTry 'kestrov --help' for more information.\n";
}

std::string UsageText() {
    return "Usage: kestrov [FILE.fen...]\n"
           "       kestrov --batch [--quiet] [--format=FORMAT] [--] FILE.fen...\n"
           "       kestrov /NOUI FILE.fen\n"
           "\n"
           "Turns chess position files (.fen: one FEN position per line, with optional\n"
           "PGN tag lines) into PGN files beside them: set1.fen becomes SET1.PGN.\n"
           "\n"
           "Without options the window opens; files named on the command line are\n"
           "converted in it, one after another, as if dropped on it.\n"
           "\n"
           "  -b, --batch          convert each FILE without a window; messages go to\n"
           "                       standard error as \"kestrov: FILE: message\"\n"
           "  -q, --quiet          no progress line and no line per written file\n"
           "      --format=standard  PGN that every reader opens: the Seven Tag Roster,\n"
           "                       SetUp and a complete FEN, blank lines between records\n"
           "      --format=original  the records as Kestrov has always written them\n"
           "                       (the default)\n"
           "  -h, --help           show this text and end\n"
           "      --version        show the version and end\n"
           "      --               end of the options: a FILE may then start with \"-\"\n"
           "\n"
           "/NOUI FILE converts one file without a window, as earlier versions did.\n"
           "\n"
           "Exit status: 0 when every file was written; 1 a file could not be read or\n"
           "written; 2 a name does not end in .fen; 3 a file held nothing to convert;\n"
           "4 no display for the window; 64 a mistake on the command line. With\n"
           "several files, the highest status of them all.\n";
}

} // namespace Kestrov
