// Names: the output name of an input path, upper-casing by Unicode's simple
// mapping, and the command line's switch and path.

#include "check.h"
#include "command_line.h"
#include "message_line.h"
#include "module1.h"
#include "upper_case.h"

#include <string>

using namespace Kestrov;

namespace {

struct UpperCase8 {
    const char* name;
    std::string input;
    std::string upper;
};

// The labels give the rules: each letter maps to one upper-case letter, so a letter with no single
// upper case stays; a character's byte length may change; letters beyond the Basic Multilingual
// Plane change too; bytes that do not decode as UTF-8, overlong and surrogate forms included, are
// copied while letters beside them are still upper-cased.
const UpperCase8 UpperCases[] = {
    {"ASCII", "set1 Mate-in_2", "SET1 MATE-IN_2"},
    {"Latin-1 letters", "\xc3\xa9tude \xc3\xa0 \xc3\xbf", "\xc3\x89TUDE \xc3\x80 \xc5\xb8"},
    {"sharp s has no single upper case",
     "stra\xc3\x9f"
     "e",
     "STRA\xc3\x9f"
     "E"},
    {"Greek", "\xce\xb1\xce\xb2\xce\xb3 \xcf\x82", "\xce\x91\xce\x92\xce\x93 \xce\xa3"},
    {"Cyrillic", "\xd1\x88\xd0\xb0\xd1\x85", "\xd0\xa8\xd0\x90\xd0\xa5"},
    {"dotless i and long s", "\xc4\xb1\xc5\xbf", "IS"},
    {"three-byte letters change length", "\xc9\x90", "\xe2\xb1\xaf"},
    {"outside the BMP: Deseret", "\xf0\x90\x90\xa8", "\xf0\x90\x90\x80"},
    {"no case: CJK and a chess knight", "\xe6\xae\x8b \xe2\x99\x9e", "\xe6\xae\x8b \xe2\x99\x9e"},
    {"undecodable bytes are kept", "\xe9tude \xff\xc3", "\xe9TUDE \xff\xc3"},
    {"overlong and surrogate forms are not letters", "\xc1\xa1 \xed\xa0\x80x",
     "\xc1\xa1 \xed\xa0\x80X"},
};

// Rows marked as bytes hold names that are not UTF-8: POSIX systems only.
struct OutputName {
    const char* name;
    std::string input;
    std::string output;
    bool bytes = false;
};

// Only the last path component changes: it is upper-cased and its extension, in any case, becomes
// PGN, while every folder, even one named like a .fen file, is kept byte for byte.
const OutputName OutputNames[] = {
    {"folder as given, name upper-cased", "/home/ann/Problems/set1.fen",
     "/home/ann/Problems/SET1.PGN"},
    {"any case of the extension", "a.Fen", "A.PGN"},
    {"a folder named like the file", "/home/ann/a.fen/b.fen", "/home/ann/a.fen/B.PGN"},
    {"bare name", "x.fen", "X.PGN"},
    {"only the extension", "d/.fen", "d/.PGN"},
    {"a Latin-1 byte stays", "d\xe9/\xe9tude.fen", "d\xe9/\xe9TUDE.PGN", true},
    {"UTF-8 upper-cased",
     "\xc3\xa9/stra\xc3\x9f"
     "e \xc3\xa4.fen",
     "\xc3\xa9/STRA\xc3\x9f"
     "E \xc3\x84.PGN"},
};

// The path is compared only when batch is true.
struct CommandLineCase {
    const char* name;
    std::string commandLine;
    bool batch;
    std::string path;
};

// UTF-8 in the system's code unit: bytes as they are, or UTF-16.
NativeString FromUtf8(const std::string& text) {
    // With one-byte native characters the UTF-8 bytes are the native string as they stand, valid
    // or not.
    if constexpr (sizeof(NativeChar) == 1) {
        return NativeString(text.begin(), text.end());
    } else {
        NativeString units;
        for (std::size_t at = 0; at < text.size();) {
            const auto lead = static_cast<unsigned char>(text[at]);
            // The lead byte alone fixes the sequence length: below 0x80 one byte, below 0xe0 two,
            // below 0xf0 three, else four.
            const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
            // The mask keeps the lead byte's payload bits: 0x7f >> 2 is 0x1f for two bytes, 0x0f
            // for three, 0x07 for four.
            char32_t code = length == 1 ? lead : lead & (0x7fu >> length);
            // Each continuation byte adds its low six bits; 0xc4 0x80 gives (0x04 << 6) | 0x00 =
            // 0x100.
            for (std::size_t i = 1; i < length; ++i)
                code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3fu);
            // Code points from 0x10000 up need a surrogate pair; for 0x10428, 0x428 >> 10 is 1,
            // giving 0xd801, and 0x428 & 0x3ff is 0x28, giving 0xdc28.
            if (code >= 0x10000) {
                units += static_cast<NativeChar>(0xd800 + ((code - 0x10000) >> 10));
                // Masking the code itself equals masking code - 0x10000, since that subtraction
                // leaves the low ten bits alone.
                units += static_cast<NativeChar>(0xdc00 + (code & 0x3ff));
            } else {
                units += static_cast<NativeChar>(code);
            }
            at += length;
        }
        return units;
    }
}

// The switch must open the line and is matched by upper-casing, so any case and a dotless i count;
// the path starts one character after the switch, so one blank is dropped, a second stays, a
// letter there is lost and a two-byte character goes whole; quotes round a path naming no file are
// removed.
const CommandLineCase CommandLines[] = {
    {"switch and path", "/NOUI C:\\Problems\\set1.fen", true, "C:\\Problems\\set1.fen"},
    {"any case", "/noUi a.fen", true, "a.fen"},
    {"quotes around a path that names no file go", "/NOUI \"my set.fen\"", true, "my set.fen"},
    {"two blanks keep one", "/NOUI  a.fen", true, " a.fen"},
    {"no blank loses a character", "/NOUIa.fen", true, ".fen"},
    {"a two-byte character after the switch goes whole",
     "/NOUI\xc3\xa9"
     "a.fen",
     true, "a.fen"},
    {"one character after", "/NOUI ", true, ""},
    {"the switch alone", "/NOUI", true, ""},
    {"dotless i upper-cases to I", "/nou\xc4\xb1 a.fen", true, "a.fen"},
    {"too short", "/NOU", false, ""},
    {"empty", "", false, ""},
    {"not at the head", " /NOUI a.fen", false, ""},
    {"a path without the switch", "a.fen", false, ""},
};

} // namespace

TEST_CASE("upper case: UTF-8 names") {
    for (const UpperCase8& row : UpperCases)
        CHECK_ROW(row.name, CHECK_EQ(UpperUtf8(row.input), row.upper));
}

// A surrogate pair is upper-cased as one code point; an unpaired high or low surrogate is kept
// while the letters beside it still change.
TEST_CASE("upper case: UTF-16 names") {
    CHECK_EQ(UpperUtf16(u"\u00e9tude stra\u00dfe \u03c2 \u0448"),
             std::u16string(u"\u00c9TUDE STRA\u00dfE \u03a3 \u0428"));
    CHECK_EQ(UpperUtf16(u"\U00010428"), std::u16string(u"\U00010400")); // a surrogate pair
    const std::u16string lone{u'a', char16_t(0xd800), u'b', char16_t(0xdc00)};
    CHECK_EQ(UpperUtf16(lone), (std::u16string{u'A', char16_t(0xd800), u'B', char16_t(0xdc00)}));
}

TEST_CASE("upper case: the table") {
    CHECK_EQ(SimpleUpper(U'a'), U'A');
    // A character whose upper case is not a single code point maps to itself.
    CHECK_EQ(SimpleUpper(U'\u00df'), U'\u00df');
    CHECK_EQ(SimpleUpper(U'\u00ff'), U'\u0178');
    CHECK_EQ(SimpleUpper(U'\u01c6'), U'\u01c4'); // dz with caron: its upper case, not title case
    CHECK_EQ(SimpleUpper(U'A'), U'A');
    CHECK_EQ(SimpleUpper(U'\u4e00'), U'\u4e00');
    // The highest code point comes back unchanged, so the lookup covers the whole range.
    CHECK_EQ(SimpleUpper(char32_t{0x10ffff}), char32_t{0x10ffff});
}

TEST_CASE("output names") {
    for (const OutputName& row : OutputNames) {
        // Rows whose names are not UTF-8 cannot be built where native characters are UTF-16, so
        // they run only with single-byte native characters.
        if (row.bytes && sizeof(NativeChar) != 1)
            continue;
        CHECK_ROW(row.name,
                  CHECK_EQ(Module1::OutputPathFor(FromUtf8(row.input)), FromUtf8(row.output)));
    }
}

TEST_CASE("command line: blanks at the end of the path") {
    // Windows names cannot end in a blank, and cmd leaves one before a
    // redirection; a POSIX name may end in one.
    const bool windows = sizeof(NativeChar) != 1;
    // Each line begins with the six characters "/NOUI ", so substr(6) keeps the path with its
    // trailing blanks: "/NOUI set1.fen " gives "set1.fen ".
    for (const std::string line : {"/NOUI set1.fen ", "/NOUI set1.fen   ", "/NOUI  "}) {
        std::string path = line.substr(6);
        if (windows)
            path.erase(path.find_last_not_of(' ') + 1);
        CHECK_ROW(line, CHECK_EQ(BatchInputPath(FromUtf8(line)), FromUtf8(path)));
    }
}

TEST_CASE("command line: the switch and the path") {
    for (const CommandLineCase& row : CommandLines) {
        const NativeString commandLine = FromUtf8(row.commandLine);
        // IsBatchMode is checked on every row, BatchInputPath only where the switch was found.
        CHECK_ROW(row.name, CHECK_EQ(IsBatchMode(commandLine), row.batch));
        if (row.batch)
            CHECK_ROW(row.name, CHECK_EQ(BatchInputPath(commandLine), FromUtf8(row.path)));
    }
}

// ReadArguments takes the words after the program's name and the toolkit's option list, and
// returns one action with the files, the flags and the words meant for the toolkit.
TEST_CASE("command line: the arguments after the program's name") {
    using Action = Invocation::Action;
    // Fields a row leaves out default to false or an empty list.
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        Action action;
        std::vector<std::string> files;
        bool quiet = false;
        bool standardFormat = false;
        std::vector<std::string> toolkit = {};
    };
    // Options may stand anywhere before --, and any word after it is a file; options and values
    // may be abbreviated; the last --format wins; whichever of --help or a mistake comes first
    // decides the action; toolkit options keep their values and order and are allowed only for the
    // window.
    const Row rows[] = {
        {"nothing: the window", {}, Action::Window, {}},
        {"files: the window converts them", {"a.fen", "b.fen"}, Action::Window, {"a.fen", "b.fen"}},
        {"an option after a file acts", {"a.fen", "--help"}, Action::Help, {}},
        {"--batch after the files", {"a.fen", "-b", "b.fen"}, Action::Batch, {"a.fen", "b.fen"}},
        {"bundled", {"-bq", "a.fen"}, Action::Batch, {"a.fen"}, true},
        {"a value as the next word",
         {"--format", "standard", "-b", "a.fen"},
         Action::Batch,
         {"a.fen"},
         false,
         true},
        {"abbreviations, of the option and of its value",
         {"--form=st", "--bat", "a.fen"},
         Action::Batch,
         {"a.fen"},
         false,
         true},
        {"the last format stands",
         {"--format=standard", "--format=o", "-b", "a.fen"},
         Action::Batch,
         {"a.fen"}},
        {"the format for the window", {"--format=standard"}, Action::Window, {}, false, true},
        {"help before a mistake", {"--help", "--frobnicate"}, Action::Help, {}},
        {"a mistake before help", {"--frobnicate", "--help"}, Action::Usage, {}},
        {"an option with a value it does not take", {"--batch=a.fen"}, Action::Usage, {}},
        {"an ambiguous format", {"--format=", "-b", "a.fen"}, Action::Usage, {}},
        {"quiet without batch does nothing: a mistake", {"-q", "a.fen"}, Action::Usage, {}},
        {"Qt's options go to Qt",
         {"-style", "fusion", "a.fen", "-reverse", "--display", ":1", "-stylesheet=x.qss"},
         Action::Window,
         {"a.fen"},
         false,
         false,
         {"-style", "fusion", "-reverse", "--display", ":1", "-stylesheet=x.qss"}},
        {"Qt's options with --batch do nothing: a mistake",
         {"-style", "fusion", "-b", "a.fen"},
         Action::Usage,
         {}},
        {"a Qt option without its value", {"a.fen", "-platform"}, Action::Usage, {}},
        {"a Qt option's name after -- is a file", {"--", "-reverse"}, Action::Window, {"-reverse"}},
        {"a Qt option's name as a value", {"--format", "-reverse"}, Action::Usage, {}},
        {"help", {"--help", "a.fen"}, Action::Help, {}},
        {"help, short", {"-h"}, Action::Help, {}},
        {"version", {"--version"}, Action::Version, {}},
        {"batch", {"--batch", "a.fen", "b.fen"}, Action::Batch, {"a.fen", "b.fen"}},
        {"batch, short and quiet", {"-b", "-q", "a.fen"}, Action::Batch, {"a.fen"}, true},
        {"options anywhere before --", {"-b", "a.fen", "--quiet"}, Action::Batch, {"a.fen"}, true},
        {"-- ends the options",
         {"-b", "--", "-x.fen", "--quiet"},
         Action::Batch,
         {"-x.fen", "--quiet"}},
        {"standard format",
         {"--format=standard", "-b", "a.fen"},
         Action::Batch,
         {"a.fen"},
         false,
         true},
        {"a lone - is a file", {"-b", "-"}, Action::Batch, {"-"}},
        {"batch without files", {"--batch"}, Action::Usage, {}},
        {"an unknown option", {"--frobnicate", "a.fen"}, Action::Usage, {}},
        {"an unknown format", {"--format=fancy", "-b", "a.fen"}, Action::Usage, {}},
    };
    for (const Row& row : rows) {
        std::vector<NativeString> arguments;
        for (const std::string& argument : row.arguments)
            arguments.push_back(FromUtf8(argument));
        const Invocation invocation = ReadArguments(arguments, QtOptions);
        CHECK_ROW(row.name, CHECK_EQ(invocation.action, row.action));
        // A usage error needs only a nonempty message; files and flags are not compared.
        if (row.action == Action::Usage) {
            CHECK_ROW(row.name, CHECK(!invocation.error.empty()));
            continue;
        }
        std::vector<NativeString> files;
        for (const std::string& file : row.files)
            files.push_back(FromUtf8(file));
        CHECK_ROW(row.name, CHECK(invocation.files == files));
        CHECK_ROW(row.name, CHECK_EQ(invocation.quiet, row.quiet));
        CHECK_ROW(row.name, CHECK_EQ(invocation.standardFormat, row.standardFormat));
        std::vector<NativeString> toolkit;
        for (const std::string& argument : row.toolkit)
            toolkit.push_back(FromUtf8(argument));
        CHECK_ROW(row.name, CHECK(invocation.toolkitArguments == toolkit));
    }
}

// Messages follow getopt_long's wording, plus Kestrov's own where an option conflicts with --batch
// or --batch has no file; an abbreviation is named in full.
TEST_CASE("command line: what a mistake says") {
    const std::pair<std::vector<std::string>, std::string> rows[] = {
        {{"--frobnicate"}, "unrecognized option '--frobnicate'"},
        {{"-bx"}, "invalid option -- 'x'"},
        {{"--batch=a.fen"}, "option '--batch' doesn't allow an argument"},
        {{"--bat=a.fen"}, "option '--batch' doesn't allow an argument"},
        {{"-b", "--format"}, "option '--format' requires an argument"},
        {{"--format=fancy", "-b", "a.fen"},
         "invalid argument 'fancy' for '--format'\nValid arguments are:\n  - 'original'\n  - "
         "'standard'"},
        {{"-q", "a.fen"}, "option '-q' works only with '--batch'"},
        {{"a.fen", "-display", ":1", "-b"},
         "option '-display' is for the window; it does nothing with '--batch'"},
        {{"--batch"}, "--batch needs at least one FILE"},
    };
    for (const auto& [words, error] : rows) {
        std::vector<NativeString> arguments;
        for (const std::string& word : words)
            arguments.push_back(FromUtf8(word));
        CHECK_ROW(words.front(), CHECK_EQ(ReadArguments(arguments, QtOptions).error, error));
    }
}

TEST_CASE("message lines name the program and the file") {
    // The message's line end becomes one blank, and the line gets the program's and the file's
    // names as prefixes and ends in one newline.
    CHECK_EQ(MessageLine(FromUtf8("dir/set 3.fen"), "Error 2\r\nNo such file or directory"),
             std::string("kestrov: dir/set 3.fen: Error 2 No such file or directory\n"));
    CHECK_EQ(MessageLine(FromUtf8("\xc3\xa9.fen"), "Please enter a FEN file!"),
             std::string("kestrov: \xc3\xa9.fen: Please enter a FEN file!\n"));
    // An empty path leaves out the file's part.
    CHECK_EQ(MessageLine({}, "Please enter a FEN file!"),
             std::string("kestrov: Please enter a FEN file!\n"));
}

TEST_CASE("a name holding a control character is quoted, so that its message stays one line") {
    struct Row {
        const char* name;
        std::string path;
        const char* shown;
    };
    // A name without control characters, even one with a quote, is shown as it is; otherwise it is
    // wrapped in single quotes, line end, tab and carriage return become \n, \t and \r, other
    // control characters and delete become a backslash and three octal digits, and a quote or
    // backslash inside gets a backslash before it.
    const Row rows[] = {
        {"plain", "dir/set 3.fen", "dir/set 3.fen"},
        {"a quote alone stays", "it's.fen", "it's.fen"},
        {"a line end", "a\nb.fen", "'a\\nb.fen'"},
        {"a tab and a carriage return", "a\tb\r.fen", "'a\\tb\\r.fen'"},
        {"another control character",
         std::string("a\x01"
                     "b.fen"),
         "'a\\001b.fen'"},
        {"delete", "a\x7f.fen", "'a\\177.fen'"},
        {"a quote and a backslash beside one", "it's\\\n.fen", "'it\\'s\\\\\\n.fen'"},
    };
    for (const Row& row : rows)
        CHECK_ROW(row.name, CHECK_EQ(PathInMessage(FromUtf8(row.path)), std::string(row.shown)));
    // A RunMessage's two parts are joined by a blank, and its path is quoted by the same rule.
    CHECK_EQ(MessageLine(FromUtf8("a\nb.fen"), RunMessage{{"Error 2", "No such file or directory"},
                                                          MessageIcon::Critical}),
             std::string("kestrov: 'a\\nb.fen': Error 2 No such file or directory\n"));
}
