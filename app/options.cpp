// Kestrov — reading options the way getopt_long reads them.

#include "options.h"

#include <algorithm>

namespace Kestrov::Options {

namespace {

// True when the word begins with the ASCII text; a word shorter than the text is false rather than
// read past its end.
bool StartsWith(NativeView text, std::string_view ascii) {
    return text.size() >= ascii.size() && Is(text.substr(0, ascii.size()), ascii);
}

// Error subjects are UTF-8, so any word from the command line passes through PathForDisplay before
// it goes into a message.
std::string Utf8(NativeView text) {
    return Platform::PathForDisplay(text);
}

// "--name", built by appending: GCC 12 warns wrongly (-Wrestrict) of a
// string put before another.
std::string Dashed(std::string_view dashes, std::string_view name) {
    std::string text(dashes);
    text += name;
    return text;
}

// A lone "-" is not an option and stays an operand, as getopt_long keeps it.
bool IsOption(NativeView word) {
    return word.size() > 1 && word[0] == NativeChar('-');
}

// Reads the arguments once, front to back. next_ is shared by the loop and by TakeNext, so a word
// taken as an option's value is skipped and never read as an operand or an option.
class Reader {
  public:
    Reader(const std::vector<NativeString>& arguments, std::span<const Option> table,
           std::span<const ToolkitOption> toolkit)
        : arguments_(arguments), table_(table), toolkit_(toolkit) {}

    Result Read() {
        // The first error ends the loop; options already read stay in result_.options.
        while (next_ < arguments_.size() && !result_.error) {
            const NativeString& word = arguments_[next_++];
            // Every word after "--" is an operand, even one that starts with a dash.
            if (Is(word, "--")) {
                result_.operands.insert(result_.operands.end(),
                                        arguments_.begin() + static_cast<std::ptrdiff_t>(next_),
                                        arguments_.end());
                break;
            }
            // Toolkit names are tried before the program's own options, so "-style" is taken whole
            // rather than as the bundle -s -t -y -l -e. Any other dashed word is long when its
            // second unit is '-', and short otherwise.
            if (!IsOption(word))
                result_.operands.push_back(word);
            else if (!ReadToolkitOption(word))
                (word[1] == NativeChar('-')) ? ReadLong(word) : ReadShort(word);
        }
        // Each Reader is built for a single call of Read, so its result can be moved out.
        return std::move(result_);
    }

  private:
    void Fail(Error::Kind kind, std::string subject, std::vector<std::string> candidates = {}) {
        result_.error = Error{kind, std::move(subject), std::move(candidates)};
    }

    // The word after the current one, for an option's value.
    bool TakeNext(NativeString& value) {
        // The next word becomes the value whatever it looks like, so "--format --quiet" gives the
        // value "--quiet".
        if (next_ >= arguments_.size())
            return false;
        value = arguments_[next_++];
        return true;
    }

    // Accepts one dash or two. Returns true whenever the word belongs to the toolkit, even when
    // its value is missing, so the caller does not read it again as one of the program's options.
    bool ReadToolkitOption(NativeView word) {
        const NativeView name = word.substr(StartsWith(word, "--") ? 2 : 1);
        for (const ToolkitOption& option : toolkit_) {
            Found found{ToolkitId, {}, Dashed("-", option.name), {NativeString(word)}};
            // An exact name with Next or NextOrEq takes the following word too. "-style=fusion"
            // matches only a NextOrEq entry and keeps its value inside its single word. A Next
            // entry written with "=" matches no entry and falls through to the program's options.
            if (Is(name, option.name)) {
                if (option.value != ToolkitOption::Value::None) {
                    NativeString value;
                    if (!TakeNext(value)) {
                        Fail(Error::Kind::ArgumentMissing, found.written);
                        return true;
                    }
                    found.words.push_back(value);
                }
            } else if (!(option.value == ToolkitOption::Value::NextOrEq &&
                         StartsWith(name, std::string(option.name) + "="))) {
                continue;
            }
            result_.options.push_back(std::move(found));
            return true;
        }
        return false;
    }

    // The name runs up to the first '='; with no '=' it is the whole word after "--".
    void ReadLong(NativeView word) {
        const NativeView text = word.substr(2);
        const std::size_t equals = text.find(NativeChar('='));
        const NativeView name = text.substr(0, equals);

        // An exact name first; otherwise an abbreviation of exactly one option
        // (aliases of one option count once).
        const Option* found = nullptr;
        // An exact name wins first, because one option's name may begin another's.
        for (const Option& option : table_)
            if (!option.name.empty() && Is(name, option.name)) {
                found = &option;
                break;
            }
        if (!found) {
            std::vector<std::string> ambiguous;
            // With "verbose" and "version" under different ids, "--ver" fits both, and the
            // candidates become "--verbose", "--version". Entries with the same id and argument
            // are aliases and are not counted as a clash.
            for (const Option& option : table_) {
                if (option.name.empty() || option.name.size() < name.size() ||
                    !Is(name, option.name.substr(0, name.size())))
                    continue;
                if (!found) {
                    found = &option;
                } else if (found->id != option.id || found->argument != option.argument) {
                    if (ambiguous.empty())
                        ambiguous.push_back(Dashed("--", found->name));
                    ambiguous.push_back(Dashed("--", option.name));
                }
            }
            if (!ambiguous.empty())
                return Fail(Error::Kind::Ambiguous, Utf8(word), std::move(ambiguous));
        }
        // The subject is the word as written, "=value" included.
        if (!found)
            return Fail(Error::Kind::Unknown, Utf8(word));

        // written holds the table's full name, so "--form" is reported as "--format".
        Found option{found->id, {}, Dashed("--", found->name), {}};
        // "--format=" gives an empty value and is not an error.
        if (equals != NativeView::npos) {
            if (found->argument == Argument::None)
                return Fail(Error::Kind::ArgumentNotAllowed, option.written);
            option.value = NativeString(text.substr(equals + 1));
        } else if (found->argument == Argument::Required && !TakeNext(option.value)) {
            return Fail(Error::Kind::ArgumentMissing, option.written);
        }
        result_.options.push_back(std::move(option));
    }

    // "-bq" reads as -b then -q. A letter that needs a value takes the rest of the word
    // ("-fstandard") or, at the word's end, the next word.
    void ReadShort(NativeView word) {
        for (std::size_t at = 1; at < word.size(); ++at) {
            const NativeChar letter = word[at];
            const auto entry =
                std::find_if(table_.begin(), table_.end(), [letter](const Option& o) {
                    return o.shortName != 0 && NativeChar(o.shortName) == letter;
                });
            if (entry == table_.end())
                return Fail(Error::Kind::UnknownShort, Utf8(word.substr(at, 1)));
            Found option{entry->id, {}, std::string{'-', entry->shortName}, {}};
            if (entry->argument == Argument::Required) {
                if (at + 1 < word.size())
                    option.value = NativeString(word.substr(at + 1));
                else if (!TakeNext(option.value))
                    return Fail(Error::Kind::ShortArgumentMissing,
                                std::string(1, entry->shortName));
                result_.options.push_back(std::move(option));
                return; // the value took the rest of the word
            }
            result_.options.push_back(std::move(option));
        }
    }

    // Held by reference: the Reader must not outlive the caller's vector, which holds while Read
    // runs.
    const std::vector<NativeString>& arguments_;
    std::span<const Option> table_;
    std::span<const ToolkitOption> toolkit_;
    std::size_t next_ = 0;
    Result result_;
};

} // namespace

Result Read(const std::vector<NativeString>& arguments, std::span<const Option> table,
            std::span<const ToolkitOption> toolkit) {
    return Reader(arguments, table, toolkit).Read();
}

std::string Message(const Error& error) {
    switch (error.kind) {
    case Error::Kind::Unknown:
        return "unrecognized option '" + error.subject + "'";
    case Error::Kind::UnknownShort:
        return "invalid option -- '" + error.subject + "'";
    case Error::Kind::Ambiguous: {
        std::string text = "option '" + error.subject + "' is ambiguous; possibilities:";
        for (const std::string& candidate : error.candidates)
            text += " '" + candidate + "'";
        return text;
    }
    case Error::Kind::ArgumentNotAllowed:
        return "option '" + error.subject + "' doesn't allow an argument";
    case Error::Kind::ArgumentMissing:
        return "option '" + error.subject + "' requires an argument";
    case Error::Kind::ShortArgumentMissing:
        return "option requires an argument -- '" + error.subject + "'";
    }
    // Reached only for a kind that no case names.
    return {};
}

bool Is(NativeView text, std::string_view ascii) {
    // Lengths must match, so a proper prefix is false. Each char is widened to a code unit and
    // compared.
    return std::equal(text.begin(), text.end(), ascii.begin(), ascii.end(),
                      [](NativeChar unit, char c) { return unit == NativeChar(c); });
}

} // namespace Kestrov::Options
