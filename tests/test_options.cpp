// Kestrov — the option reader against getopt_long itself.
//
// Every argument vector of the table is read twice: by glibc's getopt_long,
// with the same options as a table of its own, and by Options::Read. Both
// must find the same options with the same values in the same order, the
// same files in the same order, and the same first mistake, whose message
// getopt_long prints itself (on a stream caught here) and which is compared
// with the reader's message word for word. Kestrov's own table is
// read, and a larger one with what Kestrov's lacks: aliases, long names that
// are prefixes of others, and short options that take a value.

#include "check.h"
#include "command_line.h"
#include "options.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <getopt.h>

namespace {

using namespace Kestrov;
using Options::Argument;

struct Reading {
    std::vector<std::pair<int, std::string>> options; // id and value, in order
    std::vector<std::string> files;
    std::string error; // getopt_long's message, without the program's name

    bool operator==(const Reading&) const = default;
};

std::string Show(const Reading& reading) {
    std::string shown = "options {";
    for (const auto& [id, value] : reading.options)
        shown += " " + std::to_string(id) + (value.empty() ? "" : "=" + value);
    shown += " } files {";
    for (const std::string& file : reading.files)
        shown += " '" + file + "'";
    return shown + " } error '" + reading.error + "'";
}

// getopt_long returns an option's short letter when it has one, else this
// plus its id.
constexpr int LongOnly = 1000;

Reading ReadWithGetopt(const std::vector<std::string>& arguments,
                       std::span<const Options::Option> table) {
    std::string shortOptions; // no "+": getopt_long permutes, as GNU programs do
    std::vector<option> longOptions;
    std::map<int, int> idOf;
    for (const Options::Option& entry : table) {
        const int value = entry.shortName ? entry.shortName : LongOnly + entry.id;
        idOf[value] = entry.id;
        if (entry.shortName) {
            shortOptions += entry.shortName;
            if (entry.argument == Argument::Required)
                shortOptions += ':';
        }
        if (!entry.name.empty())
            // The tables' names are string literals, so end in a NUL.
            longOptions.push_back(
                {entry.name.data(),
                 entry.argument == Argument::Required ? required_argument : no_argument, nullptr,
                 value});
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long permutes its argv, so it gets copies.
    std::vector<std::string> words = {"kestrov"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // Its messages go to stderr: caught in a memory stream for the while.
    char* caught = nullptr;
    std::size_t caughtSize = 0;
    FILE* const realError = stderr;
    stderr = open_memstream(&caught, &caughtSize);

    Reading reading;
    optind = 0; // starts afresh
    opterr = 1;
    for (;;) {
        const int found =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (found == -1)
            break;
        if (found == '?' || found == ':')
            break;
        reading.options.emplace_back(idOf.at(found), optarg ? optarg : "");
    }
    std::fclose(stderr);
    stderr = realError;
    reading.error = caught ? caught : "";
    std::free(caught);
    if (!reading.error.empty()) {
        reading.error.erase(0, std::string("kestrov: ").size());
        reading.error.pop_back(); // its line end
    } else {
        for (int index = optind; index < argc; ++index)
            reading.files.emplace_back(argv[static_cast<std::size_t>(index)]);
    }
    return reading;
}

Reading ReadWithKestrov(const std::vector<std::string>& arguments,
                        std::span<const Options::Option> table) {
    const std::vector<NativeString> words(arguments.begin(), arguments.end());
    const Options::Result result = Options::Read(words, table);
    Reading reading;
    for (const Options::Found& found : result.options)
        reading.options.emplace_back(found.id, found.value);
    if (result.error)
        reading.error = Options::Message(*result.error);
    else
        reading.files.assign(result.operands.begin(), result.operands.end());
    return reading;
}

// Aliases (--colour, --color), names that begin others (--form, --format;
// --quit, --quiet), short options that take a value, and a long option with
// the same letter as a short one of another.
constexpr Options::Option LargerTable[] = {
    {"verbose", 'v', Argument::None, 1},    {"version", 0, Argument::None, 2},
    {"format", 'f', Argument::Required, 3}, {"form", 0, Argument::None, 4},
    {"colour", 'c', Argument::None, 5},     {"color", 'c', Argument::None, 5},
    {"quiet", 'q', Argument::None, 6},      {"quit", 0, Argument::None, 7},
    {"output", 'o', Argument::Required, 8}, {"", 'b', Argument::None, 9},
};

const std::vector<std::vector<std::string>> ArgumentVectors = {
    {},
    {"a.fen"},
    {"a.fen", "b.fen"},
    {"-bq", "a.fen"},
    {"-qb", "a.fen", "b.fen"},
    {"a.fen", "-b"},
    {"a.fen", "-b", "b.fen", "-q", "c.fen"},
    {"--format", "standard", "-b", "a.fen"},
    {"--format=standard", "--batch", "a.fen"},
    {"--format"},
    {"-b", "--format"},
    {"--format", "--batch", "a.fen"},
    {"--format", "--", "a.fen"},
    {"--format="},
    {"--form=x", "a.fen"},
    {"--form", "x"},
    {"--for", "x"},
    {"--fo=x"},
    {"--f"},
    {"--ver"},
    {"--vers"},
    {"--verb", "a"},
    {"--v"},
    {"--he"},
    {"--h"},
    {"--bat"},
    {"--b"},
    {"--batch=a.fen"},
    {"--bat=a.fen"},
    {"--help=x"},
    {"--verbose=1"},
    {"--frob"},
    {"--frob=x", "--help"},
    {"--help", "--frob"},
    {"-x"},
    {"-bxq"},
    {"-b-"},
    {"-q-"},
    {"--bogus"},
    {"--"},
    {"--", "--help"},
    {"-b", "--", "-x.fen", "--quiet"},
    {"a.fen", "--", "b.fen", "-q"},
    {"-"},
    {"-b", "-"},
    {"-", "-b", "--", "-"},
    {""},
    {"a.fen", "", "-q"},
    {"--="},
    {"--=x"},
    {"---x"},
    {"---"},
    {"--col"},
    {"--colo=1"},
    {"--qui"},
    {"--quie"},
    {"--q"},
    {"-f"},
    {"-fstandard", "a"},
    {"-f", "standard", "a"},
    {"-f", "-b", "a"},
    {"-vf"},
    {"-vfx", "y"},
    {"-bo", "out", "in"},
    {"-o"},
    {"--output", "-"},
    {"--\xc3\xa9t\xc3\xa9"},
    {"-\xc3\xa9"},
    {"--bat\xc3\xa9"},
    {"-h", "-x"},
    {"-x", "-h"},
    {"--version", "--batch=x"},
};

void Compare(std::span<const Options::Option> table, const char* tableName) {
    for (const std::vector<std::string>& arguments : ArgumentVectors) {
        std::string name = std::string(tableName) + ":";
        for (const std::string& argument : arguments)
            name += " '" + argument + "'";
        const Reading expected = ReadWithGetopt(arguments, table);
        const Reading actual = ReadWithKestrov(arguments, table);
        if (!(actual == expected))
            Testing::Fail(__FILE__, __LINE__,
                          name + "\n    getopt_long: " + Show(expected) +
                              "\n    Kestrov:     " + Show(actual));
    }
}

} // namespace

TEST_CASE("options: Kestrov's table read as getopt_long reads it") {
    unsetenv("POSIXLY_CORRECT"); // getopt_long would stop at the first file
    Compare(OptionTable(), "Kestrov");
}

TEST_CASE("options: a larger table read as getopt_long reads it") {
    unsetenv("POSIXLY_CORRECT");
    Compare(LargerTable, "larger");
}
