// Kestrov — reading options the way getopt_long reads them.
//
// A table of options, and the arguments read against it as GNU programs
// read theirs: short options bundled ("-bq"), a long option's value as the
// next word or after "=" ("--format standard", "--format=standard"), long
// names abbreviated while the abbreviation is unambiguous ("--vers"),
// options anywhere among the other arguments (permutation), and "--" ending
// them. The arguments stay in the system's own code units (UTF-16 on
// Windows); only the names of the options are ASCII.
//
// Beside its own options a program may name a toolkit's options (Qt's
// "-style fusion", say), which are single-dash words that getopt_long would
// read as bundles: they are taken whole, exactly as written, and handed on.

#pragma once

#include "platform.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrov::Options {

enum class Argument { None, Required };

struct Option {
    std::string_view name; // the long name, without "--"; empty: none
    char shortName;        // 0: none
    Argument argument;
    int id; // what the caller knows it by; two entries with one id are aliases
};

// An option of a toolkit: "-name" (or "--name") with its value, in the forms
// the toolkit itself reads.
struct ToolkitOption {
    enum class Value {
        None,     // "-reverse"
        Next,     // "-platform xcb"
        NextOrEq, // "-style fusion", "-style=fusion"
    };
    std::string_view name; // without the dash
    Value value;
};

// What went wrong, with the words getopt_long's own messages use.
struct Error {
    enum class Kind {
        Unknown,            // a long option that no entry names: "--frob", "--frob=1"
        UnknownShort,       // a short option that no entry names: "-x"
        Ambiguous,          // an abbreviation of several long options
        ArgumentNotAllowed, // "--batch=x"
        ArgumentMissing,    // "--format" as the last word
        ShortArgumentMissing,
    };
    Kind kind;
    std::string subject;                 // as written ("--frob=1", "--ver", "x"), or
                                         // the option's full name ("--batch")
    std::vector<std::string> candidates; // for Ambiguous: "--verbose", "--version"
};

// One option as read, in the order of the command line.
struct Found {
    int id = 0;          // of the table's entry; ToolkitId for a toolkit's option
    NativeString value;  // an Argument::Required option's value
    std::string written; // as the user wrote it, for messages ("--quiet", "-q", "-style")
    std::vector<NativeString> words; // a toolkit option: its words, exactly as given
};

inline constexpr int ToolkitId = -1;

struct Result {
    std::vector<Found> options;         // read before the error, if there is one
    std::vector<NativeString> operands; // the other arguments, in order
    std::optional<Error> error;         // the first mistake; reading stops there
};

// Reads `arguments` (those after the program's name) against `table`.
Result Read(const std::vector<NativeString>& arguments, std::span<const Option> table,
            std::span<const ToolkitOption> toolkit = {});

// True when `text` is the ASCII `ascii`, code unit for code unit.
bool Is(NativeView text, std::string_view ascii);

// The message for a mistake (UTF-8), without the program's name, in
// getopt_long's words: "unrecognized option '--frob'", "invalid option -- 'x'".
std::string Message(const Error& error);

} // namespace Kestrov::Options
