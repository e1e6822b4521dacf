// Kestrov — the standard output format.

#include "standard_format.h"
#include "ask_as_event.h"
#include "byte_search.h"
#include "fen_fields.h"
#include "line_text.h"
#include "position_check.h"
#include "text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace Kestrov {

namespace {

// PGN's import format holds a line to 255 bytes; so does a tag line here.
constexpr std::size_t MaxTagLine = 255;

bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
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

// A value as PGN reads a string: "\"" a double quote and "\\" a backslash;
// any other backslash stands for itself. Text that is not UTF-8 is read as
// Windows-1252. Returns the value in UTF-8: the text itself where it is
// that already, else what `room` holds.
std::string_view ReadString(std::string& room, std::string_view value) {
    if (value.find('\\') != std::string_view::npos) {
        std::string unescaped;
        for (std::size_t at = 0; at < value.size(); ++at) {
            if (value[at] == '\\' && at + 1 < value.size() &&
                (value[at + 1] == '"' || value[at + 1] == '\\'))
                ++at;
            unescaped += value[at];
        }
        room.clear();
        if (IsUtf8(unescaped))
            room = std::move(unescaped);
        else
            AppendWindows1252AsUtf8(room, unescaped);
        return room;
    }
    if (IsUtf8(value))
        return value;
    room.clear();
    AppendWindows1252AsUtf8(room, value);
    return room;
}

// The bytes a tag value cannot hold as they are.
constexpr std::array<bool, 256> TagSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 256; ++c)
        special[static_cast<std::size_t>(c)] = c < 0x20 || c == 0x7f || c == '"' || c == '\\';
    return special;
}();

// True when none of eight bytes is one that a tag value cannot hold as it
// is: each test is exact as to whether any byte passes it.
bool NoneSpecial(std::uint64_t eight) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    const auto zeroAmong = [](std::uint64_t x) { return (x - Ones) & ~x & Highs; };
    const std::uint64_t control = (eight - Ones * 0x20) & ~eight & Highs; // a byte under 0x20
    return (control | zeroAmong(eight ^ (Ones * 0x7f)) | zeroAmong(eight ^ (Ones * '"')) |
            zeroAmong(eight ^ (Ones * '\\'))) == 0;
}

// Appends a value in UTF-8 as a tag holds it: a double quote or a backslash
// escaped with a backslash, and a control character (which no tag value may
// hold) as a blank, in at most `room` bytes. A longer value is cut before the
// character that would pass them, a UTF-8 character whole. False when it is.
bool AppendTagValue(std::string& out, std::string_view value, std::size_t room) {
    bool whole = true;
    if (value.size() > room / 2) { // escaped, it may pass the room
        std::size_t written = 0;
        std::size_t kept = 0;
        for (; kept < value.size(); ++kept) {
            written += value[kept] == '"' || value[kept] == '\\' ? 2 : 1;
            if (written > room)
                break;
        }
        if (kept < value.size()) {
            whole = false;
            while (kept > 0 && (static_cast<unsigned char>(value[kept]) & 0xc0) == 0x80)
                --kept;
        }
        value = value.substr(0, kept);
    }
    while (!value.empty()) {
        std::size_t plain = 0;
        // Eight bytes at a time while none is special, then one at a time.
        for (std::uint64_t eight = 0; value.size() - plain >= 8; plain += 8) {
            std::memcpy(&eight, value.data() + plain, 8);
            if (!NoneSpecial(eight))
                break;
        }
        while (plain < value.size() && !TagSpecial[static_cast<unsigned char>(value[plain])])
            ++plain;
        out.append(value.substr(0, plain));
        if (plain == value.size())
            break;
        const char special = value[plain];
        out.append(special == '"' ? "\\\"" : special == '\\' ? "\\\\" : " ");
        value.remove_prefix(plain + 1);
    }
    return whole;
}

// The room a value has in a tag line of the name: MaxTagLine less "[", the
// name, " \"" and "\"]".
std::size_t ValueRoom(std::string_view name) {
    return MaxTagLine - 5 - name.size();
}

// A tag line: "[", a name of letters, digits and "_", then its value. The
// value is what stands between the first and the last double quote; without
// quotes, the rest of the line less a closing "]".
struct TagLine {
    std::string_view name; // empty: no tag line
    std::string_view value;
};

// The bytes of a tag name.
constexpr std::array<bool, 256> NameByte = [] {
    std::array<bool, 256> name{};
    for (int c = 0; c < 256; ++c)
        name[static_cast<std::size_t>(c)] =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return name;
}();

TagLine ReadTagLine(std::string_view line) {
    // The name ends at a blank, a double quote or a "]"; any other byte
    // that is no name's makes the line no tag line.
    std::size_t end = 1;
    while (end < line.size() && NameByte[static_cast<unsigned char>(line[end])])
        ++end;
    if (end < line.size() && !IsBlank(line[end]) && line[end] != '"' && line[end] != ']')
        return {};
    const std::string_view name = line.substr(1, end - 1);
    std::string_view rest = line.substr(end);
    if (rest.size() >= 4 && rest.starts_with(" \"") && rest.ends_with("\"]")) // most lines
        return {name, rest.substr(2, rest.size() - 4)};
    rest = Trimmed(rest);
    if (rest.ends_with(']'))
        rest.remove_suffix(1);
    return {name, Unquoted(Trimmed(rest))};
}

// Appends comment text: a "}", which would end the comment, and a control
// character as a blank.
void AppendCommentText(std::string& out, std::string_view text) {
    while (!text.empty()) {
        std::size_t plain = 0;
        while (plain < text.size() && text[plain] != '}' && !IsControl(text[plain]))
            ++plain;
        out.append(text.substr(0, plain));
        if (plain == text.size())
            break;
        out.append(" ");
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

// Where a tag of the input stands among a game's tags.
TagPlace PlaceOf(std::string_view name) {
    if (name == "Site")
        return TagPlace::Site;
    if (name == "Date")
        return TagPlace::Date;
    if (name == "Round")
        return TagPlace::Round;
    return name < "FEN"       ? TagPlace::BeforeFen
           : name < "SetUp"   ? TagPlace::BeforeSetUp
           : name < "Variant" ? TagPlace::BeforeVariant
                              : TagPlace::AfterVariant;
}

// A line that is no tag line: a game, when its first field is a board.
void ApplyPositionLine(ConverterValues& values, std::string_view line) {
    FenFields fen;
    const bool players = values.whiteLine && values.blackLine;
    const std::string_view marker = players ? std::string_view() : values.sideMarker;
    // A line that is meant as a position, written or left out, uses up the
    // White and Black lines before it.
    const auto usedUp = [&values] {
        values.sideMarker = {};
        values.whiteLine = values.blackLine = false;
        values.positionSinceTag = true;
    };
    if (const BoardFault fault = fen.Read(line, marker != " b"); fault != BoardFault::None) {
        // Only a first field with a "/" was meant as a board.
        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start]))
            ++start;
        std::size_t end = start;
        while (end < line.size() && !IsBlank(line[end]) && line[end] != '/')
            ++end;
        if (end < line.size() && line[end] == '/') {
            values.leftOut.Add(fault, values.lineNumber);
            usedUp();
        }
        return;
    }
    usedUp();

    // What PGN readers will refuse, or what was dropped for them.
    PositionFaults faults = BoardFaults(fen.Board(), fen.WhiteToMove());
    if (fen.CastlingDropped())
        faults |= FaultBit(PositionFault::CastlingDropped);
    if (fen.EnPassantDropped())
        faults |= FaultBit(PositionFault::EnPassantDropped);

    // The operations, in UTF-8: the clocks, the Event from "id", and whether
    // any is left for the comment.
    std::string_view rest = fen.Rest();
    if (!rest.empty() && !IsUtf8(rest)) {
        values.decoded.clear();
        AppendWindows1252AsUtf8(values.decoded, rest);
        rest = values.decoded;
    }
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
    ForEachOperation(
        rest, [&](std::string_view operation, std::string_view name, std::string_view operands) {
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

    // The tags, straight into the output.
    OutputText& out = values.pgnText;
    out.Append("[Event \"");
    if (!values.eventValue.empty()) {
        out.Append(values.eventValue);
    } else if (!id.empty()) {
        std::string& event = values.head;
        event.clear();
        if (!AppendTagValue(event, id, ValueRoom("Event")))
            values.warned.AddCut(values.lineNumber);
        out.Append(event);
    } else {
        out.Append("?");
    }
    if (values.carriedTags.empty() && !players) { // most games
        out.Append(fen.WhiteToMove()
                       ? "\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n"
                         "[White \"White to move\"]\r\n[Black \"?\"]\r\n[Result \"*\"]\r\n[FEN \""
                       : "\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n"
                         "[White \"Black to move\"]\r\n[Black \"?\"]\r\n[Result \"*\"]\r\n[FEN \"");
        out.Append(fen.Text());
        out.Append(fen.Chess960() ? "\"]\r\n[SetUp \"1\"]\r\n[Variant \"Chess960\"]\r\n\r\n"
                                  : "\"]\r\n[SetUp \"1\"]\r\n\r\n");
    } else {
        // The carried tags, each where it stands.
        const std::vector<CarriedTag>& carried = values.carriedTags;
        const auto put = [&out](const CarriedTag& tag) {
            out.Append("[");
            out.Append(tag.name);
            out.Append(" \"");
            out.Append(tag.value);
            out.Append("\"]\r\n");
        };
        const CarriedTag* roster[3] = {};
        for (const CarriedTag& tag : carried)
            if (tag.place <= TagPlace::Round)
                roster[static_cast<std::size_t>(tag.place)] = &tag;
        constexpr std::string_view Unknown[3] = {"[Site \"?\"]\r\n", "[Date \"????.??.??\"]\r\n",
                                                 "[Round \"?\"]\r\n"};
        out.Append("\"]\r\n");
        for (std::size_t i = 0; i < 3; ++i) {
            if (roster[i] != nullptr)
                put(*roster[i]);
            else
                out.Append(Unknown[i]);
        }
        out.Append("[White \"");
        out.Append(players             ? std::string_view(values.whitePlayer)
                   : fen.WhiteToMove() ? "White to move"
                                       : "Black to move");
        out.Append("\"]\r\n[Black \"");
        out.Append(players ? std::string_view(values.blackPlayer) : "?");
        out.Append("\"]\r\n[Result \"*\"]\r\n");
        // The others in ASCII order, the game's own FEN, SetUp and Variant
        // among them.
        const std::string_view text = fen.Text();
        const bool chess960 = fen.Chess960();
        auto own = TagPlace::BeforeFen; // the place of the next own tag's carried ones
        const auto putOwnBefore = [&](TagPlace place) {
            for (; own < place; own = static_cast<TagPlace>(static_cast<int>(own) + 1)) {
                if (own == TagPlace::BeforeFen) {
                    out.Append("[FEN \"");
                    out.Append(text);
                    out.Append("\"]\r\n");
                } else if (own == TagPlace::BeforeSetUp) {
                    out.Append("[SetUp \"1\"]\r\n");
                } else if (chess960) {
                    out.Append("[Variant \"Chess960\"]\r\n");
                }
            }
        };
        for (const CarriedTag& tag : carried) {
            if (tag.place <= TagPlace::Round)
                continue;
            putOwnBefore(tag.place);
            put(tag);
        }
        putOwnBefore(TagPlace::AfterVariant);
        out.Append("\r\n");
    }
    if (faults != 0)
        values.warned.Add(faults, values.lineNumber);
    if (!comment) {
        out.Append("*\r\n\r\n");
        return;
    }
    std::string& text = values.comment;
    text.clear();
    ForEachOperation(
        rest, [&](std::string_view operation, std::string_view name, std::string_view operands) {
            if (used(operation, name, operands))
                return;
            if (!text.empty())
                text += "; ";
            AppendCommentText(text, operation);
        });
    AppendComment(out, text);
}

// What a tag line of the input is to the games after it.
enum class TagKind {
    Event,   // an Event or an Ask line
    White,   // a White line
    Black,   // a Black line
    Own,     // Result, FEN, SetUp, Variant: each game writes its own
    Carried, // any other
};

TagKind KindOf(std::string_view name) {
    switch (name.size()) {
    case 3:
        return name == "Ask" ? TagKind::Event : name == "FEN" ? TagKind::Own : TagKind::Carried;
    case 5:
        return name == "Event"   ? TagKind::Event
               : name == "White" ? TagKind::White
               : name == "Black" ? TagKind::Black
               : name == "SetUp" ? TagKind::Own
                                 : TagKind::Carried;
    case 6:
        return name == "Result" ? TagKind::Own : TagKind::Carried;
    case 7:
        return name == "Variant" ? TagKind::Own : TagKind::Carried;
    default:
        return TagKind::Carried;
    }
}

// Keeps what a tag line gives the games that follow it.
void ApplyTagLine(ConverterValues& values, std::string_view line) {
    const TagLine tag = ReadTagLine(line);
    if (tag.name.empty())
        return;
    // The tag lines after a position begin a new header.
    if (values.positionSinceTag) {
        ++values.header;
        values.positionSinceTag = false;
    }
    const TagKind kind = KindOf(tag.name);
    if (kind == TagKind::Own)
        return;
    const std::string_view name = kind == TagKind::Event ? std::string_view("Event") : tag.name;
    std::string_view value = tag.value;
    std::string rewritten;
    if (tag.name == "Ask") {
        AskAsEventPieces(value, [&rewritten](std::string_view part) { rewritten += part; });
        value = rewritten;
    }
    // Appends the value, escaped, to the string that keeps it.
    const auto keep = [&](std::string& kept) {
        const std::size_t room = ValueRoom(name);
        if (value.size() <= room && AllPrintableAscii<'"', '\\'>(value)) { // most values
            kept.append(value);
            return;
        }
        if (!AppendTagValue(kept, ReadString(values.decoded, value), room))
            values.warned.AddCut(values.lineNumber);
    };

    if (kind == TagKind::Event) {
        values.eventValue.clear();
        keep(values.eventValue);
        // A new Event drops the tags of the headers before this one, those
        // kept staying in order; the room of a dropped value is kept for the
        // next tag, so that a tag given again in each header needs no new one.
        std::vector<CarriedTag>& carried = values.carriedTags;
        auto next = carried.begin();
        for (CarriedTag& kept : carried)
            if (kept.header == values.header) {
                if (&kept != &*next)
                    std::swap(kept, *next);
                ++next;
            }
        if (next != carried.end())
            values.spareValue = std::move(carried.back().value);
        carried.erase(next, carried.end());
    } else if (kind == TagKind::White) {
        values.sideMarker = " w";
        values.whiteLine = true;
        values.whitePlayer.clear();
        keep(values.whitePlayer);
        if (values.whitePlayer.empty())
            values.whitePlayer.push_back('?');
    } else if (kind == TagKind::Black) {
        values.sideMarker = " b";
        values.blackLine = true;
        values.blackPlayer.clear();
        keep(values.blackPlayer);
        if (values.blackPlayer.empty())
            values.blackPlayer.push_back('?');
    } else {
        auto at = std::lower_bound(
            values.carriedTags.begin(), values.carriedTags.end(), name,
            [](const CarriedTag& kept, std::string_view wanted) { return kept.name < wanted; });
        if (at == values.carriedTags.end() || at->name != name)
            at = values.carriedTags.insert(at, {std::string(name), std::move(values.spareValue),
                                                values.header, PlaceOf(name)});
        at->header = values.header;
        at->value.clear();
        keep(at->value);
        if (at->value.empty())
            values.carriedTags.erase(at);
    }
}

} // namespace

void AppendComment(OutputText& out, std::string_view text) {
    constexpr std::size_t MaxColumns = 79;
    // Blanks at either end (control characters, read as blanks) carry
    // nothing; a comment of blanks alone is none.
    text = text.substr(0, text.find_last_not_of(' ') + 1); // npos + 1 is 0
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (text.empty()) {
        out.Append("*\r\n\r\n");
        return;
    }
    out.Append("{");
    std::size_t column = 1;
    // Each line as long as it may be, cut at a blank; a word longer than a
    // line stands whole on a line of its own. The blanks where a line is cut
    // become its line break, however many there are.
    while (column + text.size() + 3 > MaxColumns) { // "} *" ends the last
        const std::size_t room = MaxColumns - column;
        std::size_t cut = text.substr(0, room + 1).rfind(' ');
        if (cut == std::string_view::npos || cut == 0)
            cut = text.find(' ', std::max<std::size_t>(room, 1));
        if (cut == std::string_view::npos)
            break;
        const std::size_t lineEnd = text.find_last_not_of(' ', cut);
        out.Append(text.substr(0, lineEnd == std::string_view::npos ? 0 : lineEnd + 1));
        out.Append("\r\n");
        text.remove_prefix(text.find_first_not_of(' ', cut)); // the text ends in a non-blank
        column = 0;
    }
    out.Append(text);
    out.Append("} *\r\n\r\n");
}

void ApplyStandardLine(ConverterValues& values, std::string_view line) {
    if (values.lineNumber == 1 && line.starts_with(ByteOrderMark))
        line.remove_prefix(ByteOrderMark.size());
    if (line.empty())
        return;
    if (line.front() == '[')
        ApplyTagLine(values, line);
    else
        ApplyPositionLine(values, line);
}

} // namespace Kestrov
