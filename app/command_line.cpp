// Kestrov — the command line.

#include "command_line.h"
#include "upper_case.h"

#include <algorithm>
#include <optional>

namespace Kestrov {

namespace {

// Compared after upper-casing in IsBatchMode, so "/noui" and "/NoUi" also select the "/NOUI" run.
constexpr std::string_view BatchSwitch = "/NOUI";

using Options::Is;

// The error text of an Invocation is UTF-8, so arguments quoted in it go through the platform's
// display form.
std::string Utf8Of(NativeView argument) {
    return Platform::PathForDisplay(argument);
}

// Tags for the rows of Table; ReadArguments switches on them, beside Options::ToolkitId for the
// toolkit's options.
enum OptionId { Batch, Quiet, Format, Help, Version };

// A short letter of 0 gives no short form, so "--format" and "--version" are only taken long.
constexpr Options::Option Table[] = {
    {"batch", 'b', Options::Argument::None, Batch},
    {"quiet", 'q', Options::Argument::None, Quiet},
    {"format", 0, Options::Argument::Required, Format},
    {"help", 'h', Options::Argument::None, Help},
    {"version", 0, Options::Argument::None, Version},
};

// The order matters: ReadArguments takes index 1 as "standard".
constexpr std::string_view Formats[] = {"original", "standard"};

// The choice that `value` names, exactly or as an abbreviation of one alone.
std::optional<std::size_t> Choice(NativeView value, std::span<const std::string_view> choices) {
    // Holds the index of the one prefix match so far, or choices.size() as a marker once a second
    // choice also matched.
    std::optional<std::size_t> found;
    for (std::size_t index = 0; index < choices.size(); ++index) {
        // An exact match wins at once, even when the value is also a prefix of a later choice.
        if (Is(value, choices[index]))
            return index;
        // Only a strictly shorter value can be an abbreviation; "st" matches only "standard" and
        // yields 1, "o" only "original" and yields 0.
        if (value.size() < choices[index].size() &&
            Is(value, choices[index].substr(0, value.size())))
            found = found ? choices.size() : index; // a second one: ambiguous
    }
    // Both an ambiguous value and one matching nothing give nullopt.
    if (found == choices.size())
        return std::nullopt;
    return found;
}

std::string BadChoiceText(NativeView value, std::string_view option,
                          std::span<const std::string_view> choices) {
    std::string text = "invalid argument '" + Utf8Of(value) + "' for '" + std::string(option) +
                       "'\nValid arguments are:";
    for (const std::string_view choice : choices)
        text += "\n  - '" + std::string(choice) + "'";
    return text;
}

} // namespace

// The head must come out exactly as long as the switch, so a shorter command line, or a head whose
// upper-casing changes its length, is not a "/NOUI" run.
bool IsBatchMode(NativeView commandLine) {
    const std::size_t units = CharacterUnits(commandLine, BatchSwitch.size());
    const NativeString head = UpperCase(commandLine.substr(0, units));
    return head.size() == BatchSwitch.size() &&
           std::equal(head.begin(), head.end(), BatchSwitch.begin(),
                      [](NativeChar unit, char want) { return unit == NativeChar(want); });
}

// For the text /NOUI "a b.fen", the six characters "/NOUI " are skipped; with no file named "a
// b.fen" in quotes, the quotes are dropped, giving a b.fen.
NativeString BatchInputPath(NativeView commandLine) {
    // The switch and the one character after it, whatever it is.
    NativeString path(Platform::WithoutIgnoredEnd(
        commandLine.substr(CharacterUnits(commandLine, BatchSwitch.size() + 1))));
    if (!Platform::Exists(path))
        std::erase(path, NativeChar('"'));
    return path;
}

std::span<const Options::Option> OptionTable() {
    return Table;
}

Invocation ReadArguments(const std::vector<NativeString>& arguments,
                         std::span<const Options::ToolkitOption> toolkit) {
    Invocation invocation;
    // Returns a copy of the invocation marked as a usage mistake, so each error path leaves with
    // one return statement.
    const auto mistake = [&invocation](std::string error) {
        invocation.action = Invocation::Action::Usage;
        invocation.error = std::move(error);
        return invocation;
    };

    // Each option acts where it stands, as in a program that reads getopt_long
    // in a loop: "--help" before a mistake prints the usage.
    const Options::Result read = Options::Read(arguments, Table, toolkit);
    // Kept apart from the action, which becomes Batch only after every check below has passed.
    bool batch = false;
    // The option as it was written, so that the mistake quotes the spelling the user typed.
    std::string quietWritten;
    std::string toolkitWritten;
    for (const Options::Found& option : read.options) {
        switch (option.id) {
        case Help:
            invocation.action = Invocation::Action::Help;
            return invocation;
        case Version:
            invocation.action = Invocation::Action::Version;
            return invocation;
        case Batch:
            batch = true;
            break;
        case Quiet:
            invocation.quiet = true;
            quietWritten = option.written;
            break;
        case Format: {
            // Abbreviations count, so "--format=st" selects the standard format and "--format=x"
            // is a mistake listing both choices.
            const auto format = Choice(option.value, Formats);
            if (!format)
                return mistake(BadChoiceText(option.value, "--format", Formats));
            invocation.standardFormat = *format == 1;
            break;
        }
        case Options::ToolkitId:
            // The words are appended in order, so an option and its value ("-style", "fusion")
            // stay together for the toolkit.
            invocation.toolkitArguments.insert(invocation.toolkitArguments.end(),
                                               option.words.begin(), option.words.end());
            // Only the first toolkit option is kept for the message.
            if (toolkitWritten.empty())
                toolkitWritten = option.written;
            break;
        }
    }
    // Checked after the loop, so help or version met before the reading failed still acts, and a
    // bad "--format" seen earlier is reported instead.
    if (read.error)
        return mistake(Options::Message(*read.error));

    // An option that would do nothing is a mistake, not ignored.
    invocation.files = read.operands;
    // Without "--batch" the files go to the window; toolkit options are fine there, but "--quiet"
    // would do nothing.
    if (!batch) {
        if (!quietWritten.empty())
            return mistake("option '" + quietWritten + "' works only with '--batch'");
        return invocation;
    }
    if (!toolkitWritten.empty())
        return mistake("option '" + toolkitWritten +
                       "' is for the window; it does nothing with '--batch'");
    // "--batch" with no operands is a mistake rather than a run that converts nothing.
    if (invocation.files.empty())
        return mistake("--batch needs at least one FILE");
    invocation.action = Invocation::Action::Batch;
    return invocation;
}

std::string UsageErrorText(std::string_view error) {
    return "kestrov: " + std::string(error) + "\nTry 'kestrov --help' for more information.\n";
}

// The line naming the toolkit's own options is left out on Windows, where ReadArguments is given
// none.
std::string UsageText() {
    return "Usage: kestrov [--format=FORMAT] [FILE.fen...]\n"
           "  or:  kestrov --batch [--quiet] [--format=FORMAT] [--] FILE.fen...\n"
           "  or:  kestrov /NOUI FILE.fen\n"
           "Turns chess position files (.fen: one FEN position per line, with optional\n"
           "PGN tag lines) into PGN files beside them: set1.fen becomes SET1.PGN.\n"
           "\n"
           "Without --batch the window opens; files named on the command line are\n"
           "converted in it, one after another, as if dropped on it.\n"
           "\n"
           "  -b, --batch          convert each FILE without a window; messages go to\n"
           "                       standard error as \"kestrov: FILE: message\"\n"
           "  -q, --quiet          with --batch: no progress line and no line per\n"
           "                       written file\n"
           "      --format=FORMAT  standard: PGN that every reader opens (the Seven Tag\n"
           "                       Roster, SetUp and a complete FEN, blank lines\n"
           "                       between records); original: the records as Kestrov\n"
           "                       has always written them (the default)\n"
           "  -h, --help           show this text and end\n"
           "      --version        show the version and end\n"
           "      --               end of the options: a FILE may then start with \"-\"\n"
           "\n"
           "Options may stand anywhere among the files, and long ones may be shortened\n"
#ifdef _WIN32
           "while they stay unambiguous (--bat, --form=st).\n"
#else
           "while they stay unambiguous (--bat, --form=st). The window also takes the\n"
           "toolkit's own options, such as -style NAME and -display DISPLAY.\n"
#endif
           "\n"
           "/NOUI FILE converts one file without a window, as earlier versions did.\n"
           "\n"
           "Exit status: 0 when every file was written; 1 a file could not be read or\n"
           "written; 2 a name does not end in .fen; 3 a file held nothing to convert;\n"
           "4 no display for the window; 5 written with a warning (--format=standard:\n"
           "lines left out, positions readers may refuse, values cut); 64 a mistake on\n"
           "the command line. With several files, the highest of 1 to 4, else 5 when\n"
           "a file had a warning.\n"
           "\n"
           "Report bugs to: kestrov@example.org\n"
           "Kestrov home page: <https://kestrov.example.org/>\n"
#ifdef _WIN32
           "Full documentation: README.txt beside the program.\n";
#else
           "Full documentation: man kestrov.\n";
#endif
}

std::string VersionText() {
    // KESTROV_VERSION_TEXT must expand to a string literal, since it is joined to the text at
    // compile time.
    return "kestrov " KESTROV_VERSION_TEXT "\n"
           "Copyright (C) 2026 The Kestrov developers.\n"
           "License MIT: <https://opensource.org/license/mit>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace Kestrov
