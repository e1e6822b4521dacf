// Kestrov — fuzzing the converter rules, the block reader and the output blocks.
//
// The bytes are split into lines the way a conversion run splits a file (CR LF,
// a lone LF or a lone CR; a last line without a terminator still counts), go
// through the rules line by line, and the output is checked for what must hold
// whatever the input: every output line ends in CR LF and holds no other CR or
// LF; the output is a sequence of copied or rewritten tag lines and whole
// records; each FEN tag holds a line of the input; all of it in input order.
//
// The same lines go through the rules in the standard format: every line
// that is no tag line and whose first field is a board writes one record of
// its shape (the Seven Tag Roster, other tags in ASCII order, lines within
// PGN's lengths), and a line whose first field holds a "/" but is no board is
// counted as left out with its line number. Each standard record's FEN is
// checked against the line: the same squares, a side that agrees with the
// White tag and with the line or its marker, and fields a reader accepts.
//
// The same bytes then go through the LineReader, read in pieces of random
// sizes into blocks of a random size, so that lines, CR LF pairs and tag lines
// are cut at every kind of place: it must give the same lines, count every
// byte, and the rules fed from it into small output blocks passed to a sink
// must write the same text, in both formats; so must lines longer than a
// small limit, passed through the rules in steps. A sink that fails must keep
// its failure. One input in eight is also converted as the program does, from
// a file, read ahead and written by threads of their own in small blocks: the
// .PGN must hold the same text. The sizes come from a hash of the input, so a
// finding replays exactly.

#include "converter.h"
#include "job.h"
#include "line_reader.h"
#include "long_line.h"
#include "module1.h"
#include "output_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Kestrov;

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view WhiteToMove = "[White \"White to move\"]";
constexpr std::string_view BlackToMove = "[White \"Black to move\"]";
constexpr std::string_view FenOpen = "[FEN \"";
constexpr std::string_view FenClose = "\"]";
constexpr std::string_view Markers[] = {"", " w", " b"};

void Check(bool holds, const char* property, std::string_view at = {}) {
    if (holds)
        return;
    const int shown = static_cast<int>(std::min<std::size_t>(at.size(), 200));
    std::fprintf(stderr, "broken: %s\n  at: \"%.*s\"\n", property, shown, at.data());
    std::abort();
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// A line of the input and where its terminator ends.
struct InputLine {
    std::string_view text;
    std::size_t end = 0;
};

// The reference splitter: as plain as it can be.
std::vector<InputLine> SplitLines(std::string_view bytes) {
    std::vector<InputLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({bytes.substr(start), bytes.size()});
            break;
        }
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        const std::size_t next = end + (crLf ? 2 : 1);
        lines.push_back({bytes.substr(start, end - start), next});
        start = next;
    }
    return lines;
}

std::string AskAsEvent(std::string_view line) {
    std::string out(line);
    for (std::size_t at = out.find("Ask"); at != std::string::npos; at = out.find("Ask", at + 5))
        out.replace(at, 3, "Event");
    return out;
}

bool IsEventTagLine(std::string_view line) {
    return line.starts_with("[Event");
}

bool IsAskTagLine(std::string_view line) {
    return line.starts_with("[Ask");
}

// The tag line that an input line may put into the output.
bool WritesTagLine(std::string_view input, std::string_view output) {
    return (IsEventTagLine(input) && output == input) ||
           (IsAskTagLine(input) && output == AskAsEvent(input));
}

// The FEN tag's text is an input line with "/", plus one of the markers.
bool HoldsPosition(std::string_view input, std::string_view fen) {
    if (!Contains(input, "/") || !fen.starts_with(input))
        return false;
    const std::string_view marker = fen.substr(input.size());
    return std::find(std::begin(Markers), std::end(Markers), marker) != std::end(Markers);
}

std::string Record(std::string_view line, std::string_view marker) {
    std::string fen = std::string(line) + std::string(marker);
    std::string out(Contains(fen, " w") ? WhiteToMove : BlackToMove);
    out += CrLf;
    out += FenOpen;
    out += fen;
    out += FenClose;
    out += CrLf;
    out += "*\r\n";
    return out;
}

// What one line added to the output: nothing, its tag line, or its record
// with the marker of the latest White or Black line since the last record.
void CheckAppended(std::string_view line, std::string_view added, std::string_view& marker) {
    if (line.starts_with("[White"))
        marker = " w";
    if (line.starts_with("[Black"))
        marker = " b";
    if (added.empty())
        return;
    Check(!line.empty(), "an empty line wrote something", added);
    if (IsEventTagLine(line) || IsAskTagLine(line)) {
        const std::string tag = IsAskTagLine(line) ? AskAsEvent(line) : std::string(line);
        Check(added == tag + std::string(CrLf), "a tag line was not copied as it should be", added);
        return;
    }
    Check(Contains(line, "/") && added == Record(line, marker),
          "a line wrote something other than its record", added);
    marker = {};
}

// Walks the whole output: tag lines and records matched to input lines in order.
void CheckOutput(std::string_view output, const std::vector<std::string_view>& input) {
    Check(output.empty() || output.ends_with(CrLf), "output does not end in CR LF", output);
    std::vector<std::string_view> lines;
    for (std::string_view rest = output; !rest.empty();) {
        const std::size_t end = rest.find(CrLf);
        const std::string_view line = rest.substr(0, end);
        Check(line.find_first_of("\r\n") == std::string_view::npos,
              "an output line holds a CR or LF", line);
        lines.push_back(line);
        rest.remove_prefix(end + CrLf.size());
    }

    std::size_t next = 0; // the first input line not yet matched
    std::size_t records = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.starts_with("[Event")) {
            while (next < input.size() && !WritesTagLine(input[next], line))
                ++next;
            Check(next < input.size(), "a tag line that no input line gives", line);
            ++next;
            continue;
        }
        Check(line == WhiteToMove || line == BlackToMove, "neither tag line nor record", line);
        Check(i + 2 < lines.size(), "a record cut short", line);
        const std::string_view fenTag = lines[i + 1];
        Check(fenTag.starts_with(FenOpen) && fenTag.ends_with(FenClose) &&
                  fenTag.size() >= FenOpen.size() + FenClose.size(),
              "a record without its FEN tag", fenTag);
        Check(lines[i + 2] == "*", "a record without its result", lines[i + 2]);
        const std::string_view fen =
            fenTag.substr(FenOpen.size(), fenTag.size() - FenOpen.size() - FenClose.size());
        Check((line == WhiteToMove) == Contains(fen, " w"), "the side to move contradicts the FEN",
              fenTag);
        while (next < input.size() && !HoldsPosition(input[next], fen))
            ++next;
        Check(next < input.size(), "a FEN tag that holds no input line", fen);
        ++next;
        ++records;
        i += 2;
    }

    // Only the first position after each Event or Ask tag line is written,
    // plus one before any tag line.
    const auto tagLines = std::count_if(input.begin(), input.end(), [](std::string_view line) {
        return IsEventTagLine(line) || IsAskTagLine(line);
    });
    Check(records <= static_cast<std::size_t>(tagLines) + 1, "more records than tag lines allow");
}

// Runs the rules over the lines with the existing per-line checks and returns
// the whole text they wrote.
std::string RunRules(const std::vector<std::string_view>& lines) {
    ConverterValues values;
    ResetConverter(values);
    std::string_view marker;
    for (const std::string_view line : lines) {
        const std::uint64_t before = values.pgnText.Size();
        ApplyRules(values, line);
        Check(values.pgnText.Size() >= before, "the output shrank");
        Check(values.pgnText.Size() == values.pgnText.Pending().size(),
              "the size is not the length of the text kept in memory");
        CheckAppended(line, values.pgnText.Pending().substr(static_cast<std::size_t>(before)),
                      marker);
        Check(std::find(std::begin(Markers), std::end(Markers), values.sideMarker) !=
                  std::end(Markers),
              "a side marker other than the three", values.sideMarker);
    }
    CheckOutput(values.pgnText.Pending(), lines);
    std::string text(values.pgnText.Pending());

    // A reset leaves nothing of the run behind: the same lines write the same text.
    ResetConverter(values);
    Check(values.pgnText.Size() == 0, "a reset kept some output");
    for (const std::string_view line : lines)
        ApplyRules(values, line);
    Check(values.pgnText.Pending() == text, "a second run after a reset wrote another text");
    return text;
}

// The squares of a board field, a8 to h1, '.' for an empty one; empty when
// the field is not eight ranks of eight squares in piece letters and digits.
std::string Squares(std::string_view board) {
    std::string squares;
    std::size_t rankStart = 0;
    int ranks = 0;
    for (std::size_t at = 0; at <= board.size(); ++at) {
        if (at < board.size() && board[at] != '/')
            continue;
        const std::string_view rank = board.substr(rankStart, at - rankStart);
        rankStart = at + 1;
        ++ranks;
        std::size_t width = 0;
        for (const char c : rank) {
            if (c >= '1' && c <= '8') {
                squares.append(static_cast<std::size_t>(c - '0'), '.');
                width += static_cast<std::size_t>(c - '0');
            } else if (Contains("pnbrqkPNBRQK", std::string_view(&c, 1))) {
                squares += c;
                ++width;
            } else {
                return {};
            }
        }
        if (width != 8)
            return {};
    }
    return ranks == 8 ? squares : std::string();
}

// The fields of a line, split at blanks and tabs.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// No two digits side by side: each run of empty squares is one digit.
bool Shortest(std::string_view board) {
    for (std::size_t at = 1; at < board.size(); ++at)
        if (std::isdigit(static_cast<unsigned char>(board[at - 1])) &&
            std::isdigit(static_cast<unsigned char>(board[at])))
            return false;
    return true;
}

// "-", or some of K, Q, k and q, each once, in that order.
bool CastlingInOrder(std::string_view castling) {
    if (castling == "-")
        return true;
    std::size_t next = 0;
    for (const char c : castling) {
        const std::size_t at = std::string_view("KQkq").find(c, next);
        if (at == std::string_view::npos)
            return false;
        next = at + 1;
    }
    return !castling.empty();
}

bool IsNumber(std::string_view field) {
    return !field.empty() && field.size() <= 6 &&
           field.find_first_not_of("0123456789") == std::string_view::npos &&
           (field == "0" || field.front() != '0');
}

// A tag value as written: every double quote and backslash escaped, no
// control character, and not empty. Returns the value unescaped.
std::string Unescaped(std::string_view value) {
    Check(!value.empty(), "an empty tag value");
    std::string plain;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        Check(c != '"' && (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f),
              "a tag value with a bare double quote or a control character", value);
        if (c == '\\') {
            Check(at + 1 < value.size() && (value[at + 1] == '"' || value[at + 1] == '\\'),
                  "a backslash that escapes nothing", value);
            ++at;
        }
        plain += value[at];
    }
    return plain;
}

// The rooks a castling right may name, as a reader of Chess960 takes it: a
// file letter names the rook's file, K and Q (k and q) the outermost rook on
// that side of the king; the king on its first rank, not on the rook's file.
bool CastlingRightHolds(char right, const std::string& squares, bool chess960) {
    const bool white = right >= 'A' && right <= 'Z';
    const int rank = white ? 1 : 8;
    const auto at = [&squares, rank](int file) {
        return squares[static_cast<std::size_t>((8 - rank) * 8 + file - 1)];
    };
    const char upper = white ? right : static_cast<char>(right - 'a' + 'A');
    const char king = white ? 'K' : 'k';
    const char rook = white ? 'R' : 'r';
    if (!chess960)
        return (upper == 'K' || upper == 'Q') && at(5) == king && at(upper == 'K' ? 8 : 1) == rook;
    int kingFile = 0;
    for (int file = 8; file >= 1; --file)
        if (at(file) == king)
            kingFile = file;
    if (kingFile == 0)
        return false;
    if (upper == 'K' || upper == 'Q') {
        for (int file = upper == 'K' ? kingFile + 1 : 1; file <= (upper == 'K' ? 8 : kingFile - 1);
             ++file)
            if (at(file) == rook)
                return true;
        return false;
    }
    const int file = upper - 'A' + 1;
    return file >= 1 && file <= 8 && file != kingFile && at(file) == rook;
}

// One standard record, written for the position line `line`; `marker` is the
// side a lone White or Black line gave it (empty: none), `players` whether a
// White and a Black line together named the players. The record is the
// Seven Tag Roster, then other tags in ASCII order among which SetUp "1",
// the FEN and at most a Chess960 Variant, each tag line within 255 bytes;
// a blank line; then "*", or a comment before it in lines under 80 columns
// (a word longer than that on a line of its own).
void CheckStandardRecord(std::string_view record, std::string_view line, std::string_view marker,
                         bool players) {
    constexpr std::string_view End = "*\r\n\r\n";
    Check(record.starts_with("[Event \"") && record.ends_with(End), "a record of another shape",
          record);
    const std::size_t headEnd = record.find("\r\n\r\n");
    Check(headEnd != std::string_view::npos, "a record without its blank line", record);
    std::vector<std::pair<std::string_view, std::string_view>> tags;
    for (std::string_view head = record.substr(0, headEnd + 2); !head.empty();) {
        const std::size_t lineEnd = head.find("\r\n");
        const std::string_view tag = head.substr(0, lineEnd);
        head.remove_prefix(lineEnd + 2);
        Check(tag.size() <= 255, "a tag line over 255 bytes", tag);
        const std::size_t nameEnd = tag.find(" \"");
        Check(tag.starts_with('[') && tag.ends_with("\"]") && nameEnd != std::string_view::npos,
              "a tag line of another shape", tag);
        const std::string_view value = tag.substr(nameEnd + 2, tag.size() - nameEnd - 4);
        (void)Unescaped(value); // escaped once, no control character, not empty
        tags.emplace_back(tag.substr(1, nameEnd - 1), value);
    }
    constexpr std::string_view Roster[] = {"Event", "Site",  "Date",  "Round",
                                           "White", "Black", "Result"};
    Check(tags.size() >= 9, "a record with too few tags", record);
    for (std::size_t i = 0; i < std::size(Roster); ++i)
        Check(tags[i].first == Roster[i], "the Seven Tag Roster out of order", record);
    Check(tags[6].second == "*", "a result other than *", record);
    std::string_view fen;
    bool chess960 = false;
    bool setUp = false;
    for (std::size_t i = std::size(Roster); i < tags.size(); ++i) {
        Check(i == std::size(Roster) || tags[i - 1].first < tags[i].first,
              "tags after the roster out of ASCII order", record);
        if (tags[i].first == "FEN")
            fen = tags[i].second;
        setUp = setUp || (tags[i].first == "SetUp" && tags[i].second == "1");
        if (tags[i].first == "Variant") {
            Check(tags[i].second == "Chess960", "a Variant other than Chess960", record);
            chess960 = true;
        }
    }
    Check(setUp && !fen.empty(), "a record without SetUp and FEN", record);
    const std::string_view whiteValue = tags[4].second;
    if (!players)
        Check(whiteValue == "White to move" || whiteValue == "Black to move",
              "a White tag that states no side", record);
    const bool whiteTag = whiteValue == "White to move";

    std::string_view movetext =
        record.substr(headEnd + 4, record.size() - headEnd - 4 - End.size());
    if (!movetext.empty()) {
        Check(movetext.starts_with('{') && movetext.ends_with("} ") && movetext.size() > 3,
              "movetext other than a comment before the result", movetext);
        const std::string_view comment = movetext.substr(1, movetext.size() - 3);
        Check(comment.find('}') == std::string_view::npos &&
                  std::none_of(comment.begin(), comment.end(),
                               [](char c) {
                                   return (static_cast<unsigned char>(c) < 0x20 && c != '\r' &&
                                           c != '\n') ||
                                          c == 0x7f;
                               }),
              "a comment with a closing brace or a control character", comment);
        for (std::string_view rest = record.substr(headEnd + 4); !rest.empty();) {
            const std::size_t lineEnd = rest.find("\r\n");
            std::string_view text = rest.substr(0, lineEnd);
            rest.remove_prefix(lineEnd + 2);
            if (text.size() <= 79)
                continue;
            if (text.starts_with('{'))
                text.remove_prefix(1);
            if (text.ends_with("} *"))
                text.remove_suffix(3);
            Check(text.find(' ') == std::string_view::npos,
                  "a comment line over 79 bytes that could be broken", text);
        }
    }

    const std::vector<std::string_view> fields = Fields(fen);
    const std::vector<std::string_view> given = Fields(line);
    Check(fields.size() == 6 && fen.find_first_of("\t\"\\") == std::string_view::npos &&
              fen.find("  ") == std::string_view::npos && !fen.starts_with(' ') &&
              !fen.ends_with(' '),
          "a FEN that is not six fields with a blank between them", fen);
    const std::string squares = Squares(fields[0]);
    Check(!squares.empty() && squares == Squares(given[0]), "a board other than the line's", fen);
    Check(Shortest(fields[0]), "a board not in its shortest form", fen);
    std::string_view side = given.size() > 1 ? given[1] : std::string_view();
    if (side.size() == 2 && side.back() == ';')
        side.remove_suffix(1);
    const bool sideGiven = side == "w" || side == "b" || side == "W" || side == "B";
    const bool white = sideGiven ? (side == "w" || side == "W") : marker != " b";
    Check(fields[1] == (white ? "w" : "b"), "a side other than the line's or the marker's", fen);
    Check(players || whiteTag == (fields[1] == "w"), "the White tag contradicts the FEN", fen);

    const auto at = [&squares](int file, int rank) {
        return squares[static_cast<std::size_t>((8 - rank) * 8 + file - 1)];
    };
    const std::string_view castling = fields[2];
    Check(chess960 || CastlingInOrder(castling), "castling rights out of order", fen);
    Check(castling == "-" || castling.find('-') == std::string_view::npos,
          "a castling field that mixes rights and -", fen);
    for (const char right : castling)
        Check(right == '-' || CastlingRightHolds(right, squares, chess960),
              "a castling right without its king and rook", fen);
    const std::string_view passed = fields[3];
    if (passed != "-") {
        Check(passed.size() == 2 && passed[0] >= 'a' && passed[0] <= 'h',
              "an en-passant field that is no square", fen);
        const int file = passed[0] - 'a' + 1;
        const bool whiteMoves = fields[1] == "w";
        Check(passed[1] == (whiteMoves ? '6' : '3') && at(file, whiteMoves ? 6 : 3) == '.' &&
                  at(file, whiteMoves ? 7 : 2) == '.' &&
                  at(file, whiteMoves ? 5 : 4) == (whiteMoves ? 'p' : 'P'),
              "an en-passant square without the pawn that passed it", fen);
    }
    Check(IsNumber(fields[4]) && IsNumber(fields[5]) && fields[5] != "0",
          "a half-move clock or move number a reader refuses", fen);
}

// A tag line's name: what follows "[" up to a blank, a double quote or "]".
std::string_view TagName(std::string_view line) {
    std::size_t end = 1;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '"' &&
           line[end] != ']')
        ++end;
    return line.substr(1, end - 1);
}

// Runs the rules in the standard format: every line that is no tag line and
// whose first field is a board writes one record; one whose first field holds
// a "/" and is no board is counted, with its line number; nothing else writes
// anything. A byte-order mark before the first line is skipped. Returns the
// standard text.
std::string RunStandard(const std::vector<std::string_view>& lines) {
    ConverterValues standard(nullptr, OutputText::DefaultBlock, OutputFormat::Standard);
    ResetConverter(standard);
    std::string_view marker;
    bool whiteLine = false;
    bool blackLine = false;
    std::uint64_t number = 0;
    for (std::string_view line : lines) {
        ++number;
        const std::uint64_t before = standard.pgnText.Size();
        const LeftOutLines leftOutBefore = standard.leftOut;
        ApplyRules(standard, line);
        if (number == 1 && line.starts_with("\xef\xbb\xbf"))
            line.remove_prefix(3);
        const bool tagLine = line.starts_with('[');
        // A tag line is known by its whole name.
        if (tagLine && TagName(line) == "White") {
            marker = " w";
            whiteLine = true;
        } else if (tagLine && TagName(line) == "Black") {
            marker = " b";
            blackLine = true;
        }
        Check(standard.lineNumber == number, "a line not counted", line);
        const std::string_view added =
            standard.pgnText.Pending().substr(static_cast<std::size_t>(before));
        const std::vector<std::string_view> fields = Fields(line);
        const std::string_view first = fields.empty() ? std::string_view() : fields[0];
        const bool board = !tagLine && !Squares(first).empty();
        const bool leftOut = standard.leftOut.total != leftOutBefore.total;
        Check(leftOut == (!tagLine && !board && Contains(first, "/")),
              "a line left out that holds a board or none, or one kept that holds none", line);
        if (leftOut) {
            Check(standard.leftOut.total == leftOutBefore.total + 1, "more than one line left out",
                  line);
            for (std::size_t fault = 0; fault < LeftOutLines::FaultCount; ++fault) {
                const auto& now = standard.leftOut.faults[fault];
                const auto& then = leftOutBefore.faults[fault];
                if (now.count != then.count)
                    Check(then.count >= LeftOutLines::ShownLines ||
                              now.firstLines[then.count] == number,
                          "a left-out line's number not kept", line);
            }
        }
        Check(board != added.empty(), "a board without a record, or a record without a board",
              line);
        const bool players = whiteLine && blackLine;
        if (board)
            CheckStandardRecord(added, line, players ? std::string_view() : marker, players);
        if (board || leftOut) {
            marker = {};
            whiteLine = blackLine = false;
        }
    }
    return std::string(standard.pgnText.Pending());
}

// SplitMix64 over an FNV-1a hash of the input.
class Random {
  public:
    explicit Random(std::string_view bytes) {
        for (const char c : bytes)
            state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    // A number from `low` to `high`, both included.
    std::size_t Between(std::size_t low, std::size_t high) {
        return low + static_cast<std::size_t>(Next() % (high - low + 1));
    }

    // A size from 1 to `whole`: one byte, a few, any, or all of it, so that
    // every split and none are both common.
    std::size_t Size(std::size_t whole) {
        whole = std::max<std::size_t>(whole, 1);
        switch (Next() % 4) {
        case 0:
            return 1;
        case 1:
            return Between(1, std::min<std::size_t>(whole, 8));
        case 2:
            return Between(1, whole);
        default:
            return whole;
        }
    }

  private:
    std::uint64_t state_ = 0xcbf29ce484222325u;
};

// Memory read in pieces of random sizes. The bytes just past each piece are
// overwritten with CR and LF, so a reader that looks beyond what it was given
// finds line ends that are not there.
class PieceSource final : public ByteSource {
  public:
    PieceSource(std::string_view bytes, Random& random, std::size_t largestPiece)
        : rest_(bytes), random_(random), largestPiece_(largestPiece) {}

    SystemError Read(char* buffer, std::size_t capacity, std::size_t& got) override {
        Check(capacity > 0, "a read into no room");
        got = std::min({capacity, rest_.size(), random_.Between(1, largestPiece_)});
        std::memcpy(buffer, rest_.data(), got);
        rest_.remove_prefix(got);
        for (std::size_t at = got; at < std::min<std::size_t>(capacity, got + 16); ++at)
            buffer[at] = at % 2 ? '\n' : '\r';
        return {};
    }

  private:
    std::string_view rest_;
    Random& random_;
    std::size_t largestPiece_;
};

// Keeps what it is given; it fails on its `failAt`-th write (counted from 1)
// when that is not 0.
class StringSink final : public OutputSink {
  public:
    explicit StringSink(std::size_t failAt = 0) : failAt_(failAt) {}

    bool Write(std::string_view bytes) override {
        Check(!failed_, "a write after the sink had failed", bytes);
        if (++writes_ == failAt_) {
            failed_ = true;
            return false;
        }
        received_.append(bytes);
        return true;
    }

    const std::string& Received() const { return received_; }
    bool Failed() const { return failed_; }

  private:
    std::size_t failAt_;
    std::size_t writes_ = 0;
    bool failed_ = false;
    std::string received_;
};

// The bytes through the LineReader in random pieces and blocks, and its lines
// through the rules into small output blocks: the same lines, every byte
// counted, and the same text as from the reference lines.
void CheckBlockReader(std::string_view bytes, const std::vector<InputLine>& input,
                      std::string_view expected, OutputFormat format, Random& random) {
    const std::size_t inputBlock = random.Size(bytes.size() + 1);
    PieceSource source(bytes, random, random.Size(bytes.size()));
    LineReader reader(source, inputBlock);
    const std::size_t outputBlock = random.Size(64);
    StringSink sink;
    ConverterValues values(&sink, outputBlock, format);
    ResetConverter(values);

    std::size_t next = 0; // the next reference line
    std::int64_t consumed = 0;
    const auto onLine = [&](std::string_view line) {
        Check(next < input.size(), "the reader gave more lines than the input holds", line);
        const InputLine& want = input[next++];
        Check(line == want.text, "the reader gave a line other than the input's", line);
        const std::int64_t at = reader.Consumed();
        Check(at == static_cast<std::int64_t>(want.end),
              "Consumed() is not the end of the line's terminator", line);
        Check(at >= consumed, "Consumed() went back", line);
        consumed = at;
        ApplyRules(values, line);
        Check(values.pgnText.Pending().size() <= outputBlock, "the output held more than a block",
              line);
    };
    // Every read but the last gives at least one byte: a reader that does not
    // end by then never will.
    std::size_t blocks = 0;
    for (bool ended = false; !ended;) {
        Check(++blocks <= bytes.size() + 1, "the reader does not come to the end of its input");
        const SystemError error = reader.ReadBlock(onLine, ended);
        Check(!error.Failed(), "the reader failed on a source that does not", error.description);
    }
    Check(next == input.size(), "the reader lost lines at the end");
    Check(reader.Consumed() == static_cast<std::int64_t>(bytes.size()),
          "Consumed() at the end is not the input's size");

    Check(values.pgnText.Size() == expected.size(), "the size is not every byte appended");
    Check(sink.Received() + std::string(values.pgnText.Pending()) == expected,
          "the blocks passed on and the pending text are not the whole text", sink.Received());
    Check(values.pgnText.Flush() && values.pgnText.Pending().empty(), "a flush left text behind");
    Check(sink.Received() == expected, "the flushed text is not the whole text", sink.Received());
}

// The bytes through the LineReader with a small limit on the lines it holds:
// longer lines go through the rules in steps, kept in a little memory and a
// scratch file, and must write the same text as whole lines.
void CheckLongLines(std::string_view bytes, std::string_view expected, OutputFormat format,
                    Random& random) {
    const std::size_t inputBlock = random.Size(bytes.size() + 1);
    PieceSource source(bytes, random, random.Size(bytes.size()));
    LineReader reader(source, inputBlock);
    ConverterValues values(nullptr, OutputText::DefaultBlock, format);
    ResetConverter(values);
    LongLines longLines(values, "scratch-beside", random.Between(0, 32));
    reader.SetLongLineSink(&longLines, random.Between(6, 64));
    for (bool ended = false; !ended;) {
        const SystemError error =
            reader.ReadBlock([&](std::string_view line) { ApplyRules(values, line); }, ended);
        Check(!error.Failed(), "long lines failed on a source that does not", error.description);
    }
    Check(values.pgnText.Pending() == expected, "long lines in steps wrote another text",
          values.pgnText.Pending());
}

// A sink that fails on one of its first writes: the failure is kept and
// returned by every later flush, nothing more is written, and what was
// written is the start of the text.
void CheckFailingSink(const std::vector<std::string_view>& lines, std::string_view expected,
                      OutputFormat format, Random& random) {
    StringSink sink(random.Between(1, 4));
    ConverterValues values(&sink, random.Size(64), format);
    ResetConverter(values);
    for (const std::string_view line : lines)
        ApplyRules(values, line);
    const bool first = values.pgnText.Flush();
    const bool second = values.pgnText.Flush();
    Check(first != sink.Failed() && second == first && values.pgnText.Failed() != first,
          "a failure of the sink was lost or made up");
    Check(expected.starts_with(sink.Received()),
          "the sink was given something other than the start of the text", sink.Received());
    Check(sink.Failed() || sink.Received() == expected, "a sink that never failed lost text");
}

// The fuzzer's own scratch folder, made at the first use and removed at exit
// (its name is kept for that, never destroyed).
const std::string& ScratchFolder() {
    static const std::string& folder = *[] {
        auto* made = new std::string(
            (std::filesystem::temp_directory_path() / "kestrov-fuzz.XXXXXX").string());
        Check(mkdtemp(made->data()) != nullptr, "no scratch folder", std::strerror(errno));
        std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
        return made;
    }();
    return folder;
}

// The whole run as the program makes it, on a file: read ahead of the rules
// by one thread and written by another, in blocks small enough that they
// change hands many times. The .PGN holds the text, or there is none when
// the text is too short.
void CheckThreadedRun(std::string_view bytes, std::string_view expected, OutputFormat format,
                      Random& random) {
    const std::string input = ScratchFolder() + "/run.fen";
    const std::string output = ScratchFolder() + "/RUN.PGN";
    std::filesystem::remove(output);
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Check(file.good(), "the input file could not be written");
    }
    const Module1::RunOptions options{.inputBlock = random.Size(bytes.size() + 1),
                                      .outputBlock = random.Size(64),
                                      .format = format};
    const RunReport report = RunJob(input, options);
    if (expected.size() < 10) {
        Check(report.outcome == RunOutcome::NothingToConvert,
              "a text too short to write was not refused");
        Check(!std::filesystem::exists(output), "a text too short to write made a file");
        return;
    }
    Check(report.outcome == RunOutcome::Written, "the run did not write its text",
          report.Message() ? report.Message()->Text("\r\n") : std::string());
    std::ifstream file(output, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    Check(written == expected, "the run wrote another text than the rules", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<InputLine> input = SplitLines(bytes);
    std::vector<std::string_view> lines;
    lines.reserve(input.size());
    for (const InputLine& line : input)
        lines.push_back(line.text);

    const std::string text = RunRules(lines);
    const std::string standard = RunStandard(lines);
    Random random(bytes);
    CheckBlockReader(bytes, input, text, OutputFormat::Original, random);
    CheckLongLines(bytes, text, OutputFormat::Original, random);
    CheckFailingSink(lines, text, OutputFormat::Original, random);
    CheckBlockReader(bytes, input, standard, OutputFormat::Standard, random);
    CheckLongLines(bytes, standard, OutputFormat::Standard, random);
    CheckFailingSink(lines, standard, OutputFormat::Standard, random);
    // A whole run writes and flushes a file: one input in eight, either format.
    switch (random.Between(0, 15)) {
    case 0:
        CheckThreadedRun(bytes, text, OutputFormat::Original, random);
        break;
    case 1:
        CheckThreadedRun(bytes, standard, OutputFormat::Standard, random);
        break;
    default:
        break;
    }
    return 0;
}
