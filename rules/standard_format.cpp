// Kestrov — the standard output format.

#include "standard_format.h"
#include "fen_fields.h"

#include <array>
#include <cstring>
#include <string>

namespace Kestrov {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// What stands between the first and the last double quote, as it is; without
// quotes the text itself; after a quote that is never closed, what follows it.
std::string_view Unquoted(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') // most values
        return text.substr(1, text.size() - 2);
    const std::size_t first = text.find('"');
    const std::size_t last = text.rfind('"');
    if (first != std::string_view::npos && last > first)
        return text.substr(first + 1, last - first - 1);
    if (first == 0)
        text.remove_prefix(1);
    return text;
}

std::string AskRewritten(std::string_view line) {
    constexpr std::string_view Ask = "Ask";
    std::string rewritten;
    for (std::size_t at = line.find(Ask); at != std::string_view::npos; at = line.find(Ask)) {
        rewritten += line.substr(0, at);
        rewritten += "Event";
        line.remove_prefix(at + Ask.size());
    }
    rewritten += line;
    return rewritten;
}

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// The bytes a tag value cannot hold as they are.
constexpr std::array<bool, 256> TagSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 256; ++c)
        special[static_cast<std::size_t>(c)] = c < 0x20 || c == 0x7f || c == '"' || c == '\\';
    return special;
}();

// Appends a tag value as PGN has it: a double quote or a backslash escaped
// with a backslash, and a control character (which no tag value may hold)
// as a blank. PGN holds a string to 255 bytes: a longer value is cut before
// the character that would pass them (a UTF-8 character whole, so that the
// cut leaves valid text valid).
void AppendTagValue(std::string& out, std::string_view value) {
    constexpr std::size_t MaxString = 255;
    if (value.size() > MaxString / 2) { // escaped, it may pass the limit
        std::size_t written = 0;
        std::size_t kept = 0;
        for (; kept < value.size(); ++kept) {
            written += value[kept] == '"' || value[kept] == '\\' ? 2 : 1;
            if (written > MaxString)
                break;
        }
        if (kept < value.size()) {
            const std::size_t cut = kept;
            while (kept > 0 && (static_cast<unsigned char>(value[kept]) & 0xc0) == 0x80)
                --kept;
            if (kept == 0) // no UTF-8 at all
                kept = cut;
        }
        value = value.substr(0, kept);
    }
    while (!value.empty()) {
        std::size_t plain = 0;
        while (plain < value.size() && !TagSpecial[static_cast<unsigned char>(value[plain])])
            ++plain;
        out.append(value.substr(0, plain));
        if (plain == value.size())
            break;
        const char special = value[plain];
        out.append(special == '"' ? "\\\"" : special == '\\' ? "\\\\" : " ");
        value.remove_prefix(plain + 1);
    }
}

// Keeps the value of an Event tag line for the games that follow, when the
// tag's name is Event itself: a longer name such as EventDate gives no value.
// The value is what stands between the first and the last double quote, as
// it is; without quotes, the rest of the line less a closing "]". It is kept
// as its games' tag will hold it, escaped once for all of them.
void KeepEventValue(std::string& value, std::string_view line) {
    constexpr std::string_view Name = "[Event";
    std::string_view rest = line.substr(Name.size());
    if (rest.size() >= 4 && rest.starts_with(" \"") && rest.ends_with("\"]")) { // most lines
        value.clear();
        AppendTagValue(value, Unquoted(rest.substr(1, rest.size() - 2)));
        return;
    }
    if (!rest.empty() && !IsBlank(rest.front()) && rest.front() != '"' && rest.front() != ']')
        return;
    rest = Trimmed(rest);
    if (rest.ends_with(']'))
        rest.remove_suffix(1);
    value.clear();
    AppendTagValue(value, Unquoted(Trimmed(rest)));
}

// Appends comment text: a "}", which would end the comment, and a control
// character as a blank.
void AppendCommentText(OutputText& out, std::string_view text) {
    while (!text.empty()) {
        std::size_t plain = 0;
        while (plain < text.size() && text[plain] != '}' && !IsControl(text[plain]))
            ++plain;
        out.Append(text.substr(0, plain));
        if (plain == text.size())
            break;
        out.Append(" ");
        text.remove_prefix(plain + 1);
    }
}

// The EPD operations after a position's fields: each an opcode and its
// operands, ended by ";" outside double quotes (the last one may lack it).
// "hmvc" and "fmvn" with a number set the clocks; "id" gives the Event when
// the game has none from a tag line. The others, and "id" when it gives no
// Event, are the comment, joined by "; ". Text after the fields that is no
// EPD reads as one operation, so it is kept too.
template <typename OnOperation> void ForEachOperation(std::string_view rest, OnOperation&& on) {
    while (!rest.empty()) {
        bool quoted = false;
        std::size_t end = 0;
        while (end < rest.size() && (quoted || rest[end] != ';')) {
            if (rest[end] == '"')
                quoted = !quoted;
            ++end;
        }
        const std::string_view operation = Trimmed(rest.substr(0, end));
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (operation.empty())
            continue;
        std::size_t nameEnd = 0;
        while (nameEnd < operation.size() && !IsBlank(operation[nameEnd]))
            ++nameEnd;
        on(operation, operation.substr(0, nameEnd), Trimmed(operation.substr(nameEnd)));
    }
}

// The head of a game, up to its comment or result: its tags, the Event
// value at most 255 bytes, and the FEN, whose length FenFields bounds.
class GameHead {
  public:
    void Put(std::string_view part) {
        std::memcpy(bytes_.data() + length_, part.data(), part.size());
        length_ += part.size();
    }
    std::string_view Text() const { return {bytes_.data(), length_}; }

  private:
    static constexpr std::size_t MaxEventValue = 255;
    static constexpr std::size_t MaxFixedText = 256; // tags, quotes and line ends
    std::array<char, MaxFixedText + MaxEventValue + FenFields::MaxLength> bytes_;
    std::size_t length_ = 0;
};

// A line that is no tag line: a game, when its first field is a board. (Kept
// apart from the tag lines, which need none of its room.)
void ApplyPositionLine(ConverterValues& values, std::string_view line) {
    FenFields fen;
    if (const BoardFault fault = fen.Read(line, values.sideMarker != " b");
        fault != BoardFault::None) {
        // Only a first field with a "/" was meant as a board.
        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start]))
            ++start;
        std::size_t end = start;
        while (end < line.size() && !IsBlank(line[end]) && line[end] != '/')
            ++end;
        if (end < line.size() && line[end] == '/') {
            values.leftOut.Add(fault, values.lineNumber);
            values.sideMarker = {};
        }
        return;
    }
    values.sideMarker = {};

    // The operations: the clocks, the Event from "id", and whether any is
    // left for the comment.
    std::string_view id;          // the Event it gives
    std::string_view idOperation; // the operation that gives it
    bool comment = false;
    const auto used = [&](std::string_view operation, std::string_view name,
                          std::string_view operands) {
        std::uint32_t number = 0;
        if (name == "hmvc" || name == "fmvn")
            return ReadNumber(operands, number);
        return name == "id" && operation.data() == idOperation.data();
    };
    ForEachOperation(fen.Rest(), [&](std::string_view operation, std::string_view name,
                                     std::string_view operands) {
        std::uint32_t number = 0;
        if (name == "hmvc" && ReadNumber(operands, number)) {
            fen.SetHalfMoves(number);
        } else if (name == "fmvn" && ReadNumber(operands, number)) {
            fen.SetMoveNumber(number);
        } else if (name == "id" && idOperation.empty() && values.eventValue.empty() &&
                   !Unquoted(operands).empty()) {
            id = Unquoted(operands);
            idOperation = operation;
        } else {
            comment = true;
        }
    });

    // The game up to its comment, put together here and appended at once.
    std::string idValue; // the Event from "id", escaped
    if (values.eventValue.empty())
        AppendTagValue(idValue, id);
    const std::string_view event = values.eventValue.empty() ? idValue : values.eventValue;
    GameHead head;
    head.Put("[Event \"");
    head.Put(event.empty() ? "?" : event);
    head.Put(fen.WhiteToMove()
                 ? "\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n"
                   "[White \"White to move\"]\r\n[Black \"?\"]\r\n[Result \"*\"]\r\n"
                 : "\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n"
                   "[White \"Black to move\"]\r\n[Black \"?\"]\r\n[Result \"*\"]\r\n");
    if (fen.Chess960())
        head.Put("[Variant \"Chess960\"]\r\n");
    head.Put("[SetUp \"1\"]\r\n[FEN \"");
    head.Put(fen.Text());
    head.Put(comment ? "\"]\r\n\r\n" : "\"]\r\n\r\n*\r\n\r\n");
    OutputText& out = values.pgnText;
    out.Append(head.Text());
    if (!comment)
        return;
    out.Append("{");
    bool first = true;
    ForEachOperation(fen.Rest(), [&](std::string_view operation, std::string_view name,
                                     std::string_view operands) {
        if (used(operation, name, operands))
            return;
        if (!first)
            out.Append("; ");
        first = false;
        AppendCommentText(out, operation);
    });
    out.Append("} *\r\n\r\n");
}

} // namespace

void ApplyStandardLine(ConverterValues& values, std::string_view line) {
    if (line.empty())
        return;
    line = line.substr(0, LongLineHead);
    if (line.front() != '[') {
        ApplyPositionLine(values, line);
        return;
    }
    if (line.size() < 4) // "[Ask" is the shortest name that counts
        return;
    switch (line[1]) {
    case 'A':
        if (line.starts_with("[Ask"))
            KeepEventValue(values.eventValue, AskRewritten(line));
        return;
    case 'E':
        if (line.starts_with("[Event"))
            KeepEventValue(values.eventValue, line);
        return;
    case 'W':
        if (line.starts_with("[White"))
            values.sideMarker = " w";
        return;
    case 'B':
        if (line.starts_with("[Black"))
            values.sideMarker = " b";
        return;
    default:
        return;
    }
}

} // namespace Kestrov
