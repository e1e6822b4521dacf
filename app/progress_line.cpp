// Kestrov — the progress line of a batch run on a terminal.

#include "progress_line.h"

#include <algorithm>
#include <vector>

namespace Kestrov {

namespace {

constexpr int UnknownColumns = 80;
constexpr std::size_t EchoRoom = 3; // the last column, and "^C"
constexpr std::string_view Ellipsis = "...";
// The fewest columns of the name a form of the line shows: the full form
// gives way to the short one before the name becomes unreadable.
constexpr std::size_t ShortestNameInFull = 16;
constexpr std::size_t ShortestName = 5; // "a...z"

// One character of a UTF-8 text: its bytes, and whether it is one.
struct Character {
    std::string_view bytes;
    char32_t code;
    bool valid;
};

Character NextCharacter(std::string_view text) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || length > text.size())
        return {text.substr(0, 1), 0, false};
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80)
            return {text.substr(0, 1), 0, false};
        code = (code << 6) | (byte(at) & 0x3F);
    }
    // Overlong forms, surrogates and codes past Unicode's end are not UTF-8.
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < Smallest[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF)
        return {text.substr(0, 1), 0, false};
    return {text.substr(0, length), code, true};
}

bool IsWide(char32_t code) {
    constexpr std::pair<char32_t, char32_t> Wide[] = {
        {0x1100, 0x115F},   {0x231A, 0x23FF},   {0x25A0, 0x27BF},   {0x2B00, 0x2BFF},
        {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DFF},   {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
        {0x16FE0, 0x18DFF}, {0x1AFF0, 0x1B2FF}, {0x1F000, 0x1FAFF}, {0x20000, 0x3FFFD},
    };
    for (const auto& [first, last] : Wide)
        if (code >= first && code <= last)
            return true;
    return false;
}

std::size_t WidthOf(const Character& character) {
    return character.valid && IsWide(character.code) ? 2 : 1;
}

// The name with "?" for what a terminal would take as a command or cannot show.
std::vector<Character> Printable(std::string_view name) {
    std::vector<Character> characters;
    while (!name.empty()) {
        Character character = NextCharacter(name);
        name.remove_prefix(character.bytes.size());
        if (!character.valid || character.code < 0x20 ||
            (character.code >= 0x7F && character.code < 0xA0))
            character = {"?", U'?', true};
        characters.push_back(character);
    }
    return characters;
}

std::string Join(const std::vector<Character>& characters, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t at = from; at < to; ++at)
        text += characters[at].bytes;
    return text;
}

// The name in at most `columns`, shortened in the middle when it must be.
std::string Fitted(const std::vector<Character>& name, std::size_t columns) {
    std::size_t width = 0;
    for (const Character& character : name)
        width += WidthOf(character);
    if (width <= columns)
        return Join(name, 0, name.size());
    const std::size_t room = columns - Ellipsis.size();
    std::size_t left = 0, leftWidth = 0;
    while (left < name.size() && leftWidth + WidthOf(name[left]) <= (room + 1) / 2)
        leftWidth += WidthOf(name[left++]);
    std::size_t right = name.size(), rightWidth = 0;
    while (right > left && leftWidth + rightWidth + WidthOf(name[right - 1]) <= room)
        rightWidth += WidthOf(name[--right]);
    return Join(name, 0, left) + std::string(Ellipsis) + Join(name, right, name.size());
}

} // namespace

std::size_t TerminalWidth(std::string_view text) {
    std::size_t width = 0;
    while (!text.empty()) {
        const Character character = NextCharacter(text);
        text.remove_prefix(character.bytes.size());
        width += WidthOf(character);
    }
    return width;
}

std::string ProgressLine(std::string_view name, std::string_view percentage, std::size_t index,
                         std::size_t count, int columns) {
    // The last columns stay empty: a terminal that has written the last one
    // may wrap, and the "^C" it echoes when Ctrl+C is typed must still fit
    // on the line's row, which is all that a stop clears.
    const std::size_t width = static_cast<std::size_t>(columns > 0 ? columns : UnknownColumns);
    const std::size_t room = width > EchoRoom ? width - EchoRoom : 0;
    const std::vector<Character> shown = Printable(name);
    const std::string counter =
        " (file " + std::to_string(index + 1) + " of " + std::to_string(count) + ")";

    // The fullest form that fits, the name shortened as it must be.
    struct Form {
        std::string head, tail;
        std::size_t shortestName;
    };
    const Form forms[] = {
        {"kestrov: ", ": " + std::string(percentage) + counter, ShortestNameInFull},
        {"", ": " + std::string(percentage), ShortestName},
    };
    for (const auto& [head, tail, shortestName] : forms) {
        const std::size_t around = TerminalWidth(head) + TerminalWidth(tail);
        if (around + std::min(shortestName, TerminalWidth(name)) <= room)
            return head + Fitted(shown, room - around) + tail;
    }
    return std::string(percentage.substr(0, room));
}

} // namespace Kestrov
