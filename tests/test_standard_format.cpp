// The standard output format: which records the rules write and what each
// holds, the FEN fields read from a position line, and tag values.

#include "check.h"
#include "converter.h"
#include "fen_fields.h"

#include <random>
#include <string>
#include <vector>

using namespace Kestrov;

namespace {

using Lines = std::vector<std::string>;

struct Converted {
    std::string text;
    std::uint64_t leftOut;
};

Converted Convert(const Lines& lines) {
    ConverterValues values(nullptr, OutputText::DefaultBlock, OutputFormat::Standard);
    ResetConverter(values);
    for (const std::string& line : lines)
        ApplyRules(values, line);
    return {std::string(values.pgnText.Pending()), values.leftOut.total};
}

// One record as the standard format writes it; `event` is given escaped.
struct Record {
    std::string event;
    bool white;
    std::string fen;
    std::string comment = {}; // before the result, without its braces
    bool chess960 = false;
};

std::string Records(const std::vector<Record>& records) {
    std::string text;
    for (const Record& record : records) {
        text += "[Event \"" + record.event + "\"]\r\n";
        text += "[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n";
        text += record.white ? "[White \"White to move\"]\r\n" : "[White \"Black to move\"]\r\n";
        text += "[Black \"?\"]\r\n[Result \"*\"]\r\n";
        text += record.chess960 ? "[Variant \"Chess960\"]\r\n" : "";
        text += "[SetUp \"1\"]\r\n[FEN \"" + record.fen + "\"]\r\n\r\n";
        text += record.comment.empty() ? "" : "{" + record.comment + "} ";
        text += "*\r\n\r\n";
    }
    return text;
}

constexpr const char* Mate = "8/8/8/8/8/8/6k1/4K2R";
constexpr const char* Draw = "8/8/8/8/8/8/5kq1/7K";

struct RulesCase {
    const char* name;
    Lines input;
    std::vector<Record> output;
    std::uint64_t leftOut = 0;
};

const RulesCase RulesCases[] = {
    {"worked example",
     {"[Event \"Study 1\"]", "[White \"Mate in 2\"]", Mate, "[Event \"Study 2\"]",
      "[Black \"Draw\"]", Draw},
     {{"Study 1", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"},
      {"Study 2", false, "8/8/8/8/8/8/5kq1/7K b - - 0 1"}}},
    {"a plain list: every board a game, White to move, Event unknown",
     {Mate, Draw, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 20"},
     {{"?", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"},
      {"?", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1"},
      {"?", false, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 20"}}},
    {"twins under one Event share it; a marker holds for the next position alone",
     {"[Event \"Twins\"]", "[Black \"B\"]", Mate, Draw, "[Event \"Next\"]", Mate},
     {{"Twins", false, "8/8/8/8/8/8/6k1/4K2R b - - 0 1"},
      {"Twins", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1"},
      {"Next", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}}},
    {"the line's own side wins over the marker, in either case",
     {"[Event \"E\"]", "[White \"W\"]", "r3k2r/8/8/8/8/8/8/R3K2R B KQkq - 3 20", "[Black \"B\"]",
      "4k3/8/8/8/8/8/8/4K3 W"},
     {{"E", false, "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 20"},
      {"E", true, "4k3/8/8/8/8/8/8/4K3 w - - 0 1"}}},
    {"a Black line before a board without side: Black to move",
     {"[Black \"B\"]", "8/8/8/8/8/8/6k1/4K2R mate with the rook"},
     {{"?", false, "8/8/8/8/8/8/6k1/4K2R b - - 0 1", "mate with the rook"}}},
    {"an Event line without a position writes nothing", {"[Event \"Alone\"]"}, {}},
    {"the latest Event line before the position is the game's",
     {"[Event \"A\"]", "[Event \"B\"]", Mate, "[Event \"C\"]"},
     {{"B", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}}},
    {"an EventDate line is no Event: the Event before it stays",
     {"[Event \"Open\"]", "[EventDate \"2003.08.02\"]", Mate, "[EventDate \"2004.01.01\"]", Draw},
     {{"Open", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"},
      {"Open", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1"}}},
    {"a tag line holding \"/\" never takes the position",
     {"[Event \"E\"]", "[Date \"2003/08/02\"]", "[Site \"a/b/c/d/e/f/g/h\"]", Mate},
     {{"E", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}}},
    {"an Ask line is an Event line, and so are Event lines after it",
     {"[Event \"E1\"]", Mate, "[Ask \"Ask me\"]", Draw, "[AskDate \"x\"]", Mate, "[Event \"E3\"]",
      Draw},
     {{"E1", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"},
      {"Event me", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1"},
      {"Event me", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"},
      {"E3", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1"}}},
    {"an Ask line after an Event line gives the game's Event",
     {"[Event \"E\"]", "[Ask \"A\"]", Mate},
     {{"A", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}}},
    {"a first field with \"/\" that is no board is left out; other lines are ignored",
     {"[Event \"A\"]", "8/8/8", "Composed 1923/24", "[White \"W\"]", "8/8/8/8/8/8/6k1/4K2X",
      "mate in 2", "1. e4 e5", Mate},
     {{"A", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}},
     2},
    {"a left-out position uses up the marker",
     {"[Black \"B\"]", "8/8", "[Event \"E\"]", Mate},
     {{"E", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}},
     1},
    {"markers: WhiteElo sets w, a later Black line b",
     {"[Event \"E\"]", "[WhiteElo \"2700\"]", "[Black \"B\"]", Mate},
     {{"E", false, "8/8/8/8/8/8/6k1/4K2R b - - 0 1"}}},
    {"a comment after the fields is kept; its \";\" ends a field",
     {"[Event \"E\"]", "4k3/8/8/8/8/8/8/4K3 w - - 5 1; mate in 2"},
     {{"E", true, "4k3/8/8/8/8/8/8/4K3 w - - 5 1", "mate in 2"}}},
    {"raw EPD: ids give the Events, hmvc and fmvn the clocks, the rest is the comment",
     {"1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - bm Qd1+; id \"WAC.001\";",
      "4k3/8/8/8/8/8/8/4K3 w - - hmvc 7; fmvn 30; c0 \"a; b\"; am Kd1;id \"x\\\"y\"",
      "4k3/8/8/8/8/8/8/4K3 b - -"},
     {{"WAC.001", false, "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1", "bm Qd1+"},
      {"x\\\\\\\"y", true, "4k3/8/8/8/8/8/8/4K3 w - - 7 30", "c0 \"a; b\"; am Kd1"},
      {"?", false, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"}}},
    {"an Event line outranks an id, which is then kept in the comment",
     {"[Event \"Set\"]", "4k3/8/8/8/8/8/8/4K3 w - - id \"A\"; bm Kd2"},
     {{"Set", true, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "id \"A\"; bm Kd2"}}},
    {"operations that are no clocks are kept: a second id, a clock without a number",
     {"4k3/8/8/8/8/8/8/4K3 w - - id A; id B; hmvc x; fmvn 1234567"},
     {{"A", true, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "id B; hmvc x; fmvn 1234567"}}},
    {"a comment's \"}\" and control characters become blanks",
     {std::string("4k3/8/8/8/8/8/8/4K3 w - - c0 \"}{\x01\";;  ; c1 x\t")},
     {{"?", true, "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "c0 \" { \"; c1 x"}}},
    {"Chess960: file letters kept as given, with the Variant tag",
     {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9"},
     {{"?", true, "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "", true}}},
    {"standard castling given by file letters is written KQkq, with no Variant",
     {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1"},
     {{"?", true, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"}}},
    {"nothing recognised", {"[Site \"x\"]", "hello", "", "[Round \"1\"]"}, {}},
};

struct EventCase {
    const char* name;
    std::string line;
    std::string written; // escaped, as in the Event tag
};

const EventCase EventCases[] = {
    {"plain", "[Event \"Study 1\"]", "Study 1"},
    {"quotes and backslashes are escaped", "[Event \"Say \"hi\" to C:\\dir\"]",
     "Say \\\"hi\\\" to C:\\\\dir"},
    {"an escape in the input is taken as it is", "[Event \"a \\\" b\"]", "a \\\\\\\" b"},
    {"without quotes", "[Event Study 3]", "Study 3"},
    {"blanks around the value", "[Event   \"Study 4\"  ]  ", "Study 4"},
    {"no closing quote", "[Event \"open]", "open"},
    {"no closing bracket", "[Event \"Study 5\"", "Study 5"},
    {"empty value", "[Event \"\"]", "?"},
    {"no value", "[Event]", "?"},
    {"only the name", "[Event", "?"},
    {"quote right after the name", "[Event\"Tight\"]", "Tight"},
    {"control characters become blanks", std::string("[Event \"a\tb\x01\x7f\0c\"]", 16), "a b   c"},
    {"8-bit bytes pass through", "[Event \"Caf\xe9 \xc3\xa9tude\"]", "Caf\xe9 \xc3\xa9tude"},
    {"a longer tag name gives no value", "[Event1 \"x\"]", "?"},
    {"Ask in the value becomes Event too", "[Ask \"Ask the Ask\"]", "Event the Event"},
    {"a string holds 255 bytes at most", "[Event \"" + std::string(300, 'L') + "\"]",
     std::string(255, 'L')},
    {"an escape is not cut in two", "[Event \"" + std::string(254, 'L') + "\"\"]",
     std::string(254, 'L')},
    {"nor is a UTF-8 character", "[Event \"" + std::string(254, 'L') + "\xc3\xa9\"]",
     std::string(254, 'L')},
    {"bytes that are no UTF-8 are cut where they pass",
     "[Event \"" + std::string(300, '\x80') + "\"]", std::string(255, '\x80')},
};

struct FenCase {
    const char* name;
    std::string line;
    bool whiteByDefault;
    std::string fen; // empty: not a board
    BoardFault fault = BoardFault::None;
    bool chess960 = false;
};

const FenCase FenCases[] = {
    {"a board alone, black by default", "8/8/8/8/8/8/6k1/4K2R", false,
     "8/8/8/8/8/8/6k1/4K2R b - - 0 1"},
    {"a board alone, white by default", "8/8/8/8/8/8/6k1/4K2R", true,
     "8/8/8/8/8/8/6k1/4K2R w - - 0 1"},
    {"a full FEN as it is", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", true,
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    {"runs of empty squares joined", "44/8/11111111/8/8/8/2k2K2/8 w", false,
     "8/8/8/8/8/8/2k2K2/8 w - - 0 1"},
    {"blanks and tabs around fields", " \t8/8/8/8/8/8/6k1/4K2R \t w\t- -  7   9  ", false,
     "8/8/8/8/8/8/6k1/4K2R w - - 7 9"},
    {"seven ranks", "8/8/8/8/8/8/8", true, "", BoardFault::NotEightRanks},
    {"nine ranks", "8/8/8/8/8/8/8/8/8", true, "", BoardFault::NotEightRanks},
    {"a trailing slash", "8/8/8/8/8/8/8/8/", true, "", BoardFault::NotEightRanks},
    {"a rank of seven squares", "8/8/8/8/8/8/7/8", true, "", BoardFault::NotEightSquares},
    {"a rank of nine squares", "8/8/8/8/8/8/ppppppppp/8", true, "", BoardFault::NotEightSquares},
    {"a rank of 264 squares", "8/8/8/8/8/8/8/" + std::string(33, '8'), true, "",
     BoardFault::NotEightSquares},
    {"a rank of 256 squares and eight more", "8/8/8/8/8/8/8/" + std::string(32, '8') + "pppppppp",
     true, "", BoardFault::NotEightSquares},
    {"digits side by side across sixteen bytes", "rnbqkbnr/pppppp11/8/8/8/8/PPPPPPPP/RNBQKBNR w",
     false, "rnbqkbnr/pppppp2/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
    {"a fault in the last byte of the longest board",
     "rnbqkbnr/pppppppp/pppppppp/pppppppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/RNBQKBNX", true, "",
     BoardFault::NotAPiece},
    {"a digit 9", "9/8/8/8/8/8/8/8", true, "", BoardFault::NotAPiece},
    {"a digit 0", "08/8/8/8/8/8/8/8", true, "", BoardFault::NotAPiece},
    {"a letter that is no piece", "8/8/8/8/8/8/8/7X", true, "", BoardFault::NotAPiece},
    {"a semicolon in the board", "8/8/8/8/8/8/8/8;", true, "", BoardFault::NotAPiece},
    {"an empty line", "", true, "", BoardFault::NotEightSquares},
    {"a side in upper case", "8/8/8/8/8/8/8/K6k W - - 3 4", false, "8/8/8/8/8/8/8/K6k w - - 3 4"},
    {"a side that is no side: nothing after it is read", "8/8/8/8/8/8/8/K6k x - - 3 4", true,
     "8/8/8/8/8/8/8/K6k w - - 0 1"},
    {"the last field may end in a semicolon", "4k3/8/8/8/8/8/8/4K3 b - - 3 4;", true,
     "4k3/8/8/8/8/8/8/4K3 b - - 3 4"},
    {"X-FEN: with the king off its square, K and Q are the outermost rooks",
     "rk2r1r1/8/8/8/8/8/8/1R3RKR w KQkq - 0 1", false, "rk2r1r1/8/8/8/8/8/8/1R3RKR w HBga - 0 1",
     BoardFault::None, true},
    {"X-FEN: with the king on its square, K and Q are the outermost rooks too",
     "qnnrkrbb/pppppppp/8/8/8/8/PPPPPPPP/QNNRKRBB w KQkq - 0 1", false,
     "qnnrkrbb/pppppppp/8/8/8/8/PPPPPPPP/QNNRKRBB w FDfd - 0 1", BoardFault::None, true},
    {"X-FEN: one right off its corner writes all of them by file",
     "r3k1r1/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, "r3k1r1/8/8/8/8/8/8/R3K2R w HAga - 0 1",
     BoardFault::None, true},
    {"Shredder-FEN: the rooks' files, a right without its rook dropped",
     "1r2k1r1/8/8/8/8/8/8/R3K2R b Agbc - 0 1", false, "1r2k1r1/8/8/8/8/8/8/R3K2R b Agb - 0 1",
     BoardFault::None, true},
    {"a file letter on the king's own file is dropped", "4k3/8/8/8/8/8/8/R3K2R w EHA - 0 1", false,
     "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
    {"a king off its rank gives no rights", "8/4k3/8/8/8/8/4K3/R6R w KQ - 0 1", false,
     "8/4k3/8/8/8/8/4K3/R6R w - - 0 1"},
    {"with the king on its square and no rook in the corner, K is the rook beside it",
     "4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", false, "4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", BoardFault::None,
     true},
    {"a file letter for a rook beside the corner makes it Chess960",
     "4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", false, "4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", BoardFault::None,
     true},
    {"five castling letters are no castling field", "r3k2r/8/8/8/8/8/8/R3K2R w KQkqA - 0 1", false,
     "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"},
    {"castling rights in any order, written in order", "r3k2r/8/8/8/8/8/8/R3K2R w qkQK - 0 1",
     false, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
    {"castling rights without their rook or king dropped", "r3k3/8/8/8/8/8/8/4K2R b KQkq - 0 1",
     false, "r3k3/8/8/8/8/8/8/4K2R b Kq - 0 1"},
    {"a right twice ends the reading", "r3k2r/8/8/8/8/8/8/R3K2R w KK - 5 6", false,
     "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"},
    {"en passant behind a pawn that has just passed", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 2", false,
     "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 2"},
    {"en passant without the pawn dropped, the fields after it kept",
     "4k3/8/8/8/8/8/8/4K3 w - e6 4 5", false, "4k3/8/8/8/8/8/8/4K3 w - - 4 5"},
    {"en passant on the mover's own side dropped", "4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", false,
     "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"},
    {"en passant on another rank ends the reading", "4k3/8/8/8/8/8/8/4K3 w - e4 4 5", false,
     "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"numbers lose their leading zeros; move 0 is move 1", "4k3/8/8/8/8/8/8/4K3 b - - 007 0", true,
     "4k3/8/8/8/8/8/8/4K3 b - - 7 1"},
    {"six digits at most", "4k3/8/8/8/8/8/8/4K3 b - - 999999 1234567", true,
     "4k3/8/8/8/8/8/8/4K3 b - - 999999 1"},
    {"a number that is not one", "4k3/8/8/8/8/8/8/4K3 b - - -1 2", true,
     "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
    {"EPD operations after four fields", "4k3/8/8/8/8/8/8/4K3 w - - bm Kd2; id \"x\";", false,
     "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"the longest FEN: every square, every right, the largest numbers",
     "rnbqkbnr/pppppppp/pppppppp/pppppppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/RNBQKBNR w KQkq - 999999 "
     "999999 and more",
     false,
     "rnbqkbnr/pppppppp/pppppppp/pppppppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/RNBQKBNR w KQkq - 999999 "
     "999999"},
};

} // namespace

TEST_CASE("standard format: a table of inputs and the records they give") {
    for (const RulesCase& row : RulesCases) {
        const Converted converted = Convert(row.input);
        CHECK_ROW(row.name, CHECK_EQ(converted.text, Records(row.output)));
        CHECK_ROW(row.name, CHECK_EQ(converted.leftOut, row.leftOut));
    }
}

TEST_CASE("standard format: the Event tag's value") {
    for (const EventCase& row : EventCases) {
        const Converted converted = Convert({row.line, "8/8/8/8/8/8/6k1/4K2R w"});
        CHECK_ROW(row.name,
                  CHECK_EQ(converted.text,
                           Records({{row.written, true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}})));
    }
}

TEST_CASE("standard format: the FEN fields of a position line") {
    for (const FenCase& row : FenCases) {
        FenFields fen;
        const BoardFault fault = fen.Read(row.line, row.whiteByDefault);
        const bool board = fault == BoardFault::None;
        CHECK_ROW(row.name, CHECK(fault == row.fault));
        CHECK_ROW(row.name, CHECK_EQ(board, !row.fen.empty()));
        if (board) {
            CHECK_ROW(row.name, CHECK_EQ(fen.Text(), std::string_view(row.fen)));
            CHECK_ROW(row.name,
                      CHECK_EQ(fen.WhiteToMove(), row.fen.find(" w ") != std::string::npos));
            CHECK_ROW(row.name, CHECK_EQ(fen.Chess960(), row.chess960));
        }
    }
}

// Each board check against the one that reads a byte at a time: fields of
// every length up to past the longest board, grown from boards with bytes
// changed, added and taken away, with other bytes after them.
TEST_CASE("standard format: the board check agrees with the one a byte at a time") {
    const std::string boards[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
        "8/8/8/8/8/8/8/8",
        "rnbqkbnr/pppppppp/pppppppp/pppppppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/RNBQKBNR",
        "11111111/8/1p1P1p1P/44/8/8/8/8",
    };
    const std::string_view alphabet = "/12345678pnbrqkPNBRQK09aXx \x80\xb1\x11\x0f";
    std::mt19937 random(2024);
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::size_t boardsSeen = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string field = boards[pick(std::size(boards))];
        for (std::size_t changes = pick(4); changes > 0; --changes) {
            const std::size_t at = pick(field.size() + 1);
            const char c = alphabet[pick(alphabet.size())];
            switch (pick(3)) {
            case 0:
                if (at < field.size())
                    field[at] = c;
                break;
            case 1:
                field.insert(at, 1, c);
                break;
            default:
                if (at < field.size())
                    field.erase(at, 1);
            }
        }
        if (field.size() > LongestBoard)
            field.resize(LongestBoard);
        std::string padded = field;
        while (padded.size() < BoardCheckRead)
            padded += alphabet[pick(alphabet.size())];
        bool adjacent = false;
        bool adjacentBytewise = false;
        const bool board = IsBoard(padded.data(), field.size(), adjacent);
        const bool boardBytewise = IsBoardBytewise(field.data(), field.size(), adjacentBytewise);
        CHECK_ROW(field, CHECK_EQ(board, boardBytewise));
        if (board && boardBytewise)
            CHECK_ROW(field, CHECK_EQ(adjacent, adjacentBytewise));
        boardsSeen += board;
    }
    CHECK(boardsSeen > 1000); // both kinds of field were met
}

TEST_CASE("standard format: a reset keeps the format and starts the count afresh") {
    ConverterValues values(nullptr, OutputText::DefaultBlock, OutputFormat::Standard);
    ApplyRules(values, "[Event \"Before\"]");
    ApplyRules(values, "[Ask \"a\"]");
    ApplyRules(values, "[Event \"b\"]");
    ApplyRules(values, "8/8");
    ResetConverter(values);
    CHECK(values.format == OutputFormat::Standard);
    CHECK_EQ(values.leftOut.total, 0u);
    CHECK_EQ(values.lineNumber, 0u);
    CHECK(values.eventValue.empty());
    ApplyRules(values, "[Event \"E\"]");
    ApplyRules(values, Mate);
    CHECK_EQ(values.pgnText.Pending(),
             std::string_view(Records({{"E", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}})));
}
