// The standard output format: which records the rules write and what each
// holds, the FEN fields read from a position line, and tag values.

#include "check.h"
#include "converter.h"
#include "fen_fields.h"

#include <map>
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

// Runs the converter over the lines, one ApplyRules call per line, on new Standard-format values
// that are reset first. It returns the text pending in pgnText together with leftOut.total, the
// count of lines the rules left out.
Converted Convert(const Lines& lines) {
    ConverterValues values(nullptr, OutputText::DefaultBlock, OutputFormat::Standard);
    ResetConverter(values);
    for (const std::string& line : lines)
        ApplyRules(values, line);
    return {std::string(values.pgnText.Pending()), values.leftOut.total};
}

// One record as the standard format writes it; `event` and tag values are
// given escaped. Tags named Site, Date, Round, White or Black give those of
// the Seven Tag Roster; the others follow it with FEN, SetUp and Variant, in
// ASCII order.
struct Tag {
    // The tag's name as written inside the brackets, matched whole against the roster names.
    std::string name;
    // Already escaped, since Records copies it between the quotes unchanged.
    std::string value;
};

struct Record {
    std::string event;
    // Gives the White tag's default value, "White to move" or "Black to move"; a White tag in
    // `tags` replaces it.
    bool white;
    // The whole FEN, all six fields, copied into the FEN tag.
    std::string fen;
    std::string comment = {}; // before the result, without its braces or line breaks
    // Adds a Variant tag with the value Chess960.
    bool chess960 = false;
    // A tag named like a roster tag replaces that tag's default; any other tag joins FEN, SetUp
    // and Variant, so a tag named FEN or SetUp replaces those too.
    std::vector<Tag> tags = {};
};

std::string Records(const std::vector<Record>& records) {
    std::string text;
    for (const Record& record : records) {
        // Defaults for the five roster tags after Event. White carries the side to move unless a
        // White tag overrides it.
        std::map<std::string, std::string> roster = {
            {"Site", "?"},
            {"Date", "????.??.??"},
            {"Round", "?"},
            {"White", record.white ? "White to move" : "Black to move"},
            {"Black", "?"}};
        // FEN and SetUp "1" are in every record.
        std::map<std::string, std::string> others = {{"FEN", record.fen}, {"SetUp", "1"}};
        if (record.chess960)
            others["Variant"] = "Chess960";
        for (const Tag& tag : record.tags)
            (roster.contains(tag.name) ? roster : others)[tag.name] = tag.value;
        // The order is fixed: Event, then the five roster tags in roster order rather than ASCII
        // order, then Result, which is always "*".
        text += "[Event \"" + record.event + "\"]\r\n";
        for (const char* name : {"Site", "Date", "Round", "White", "Black"})
            text += std::string("[") + name + " \"" + roster[name] + "\"]\r\n";
        text += "[Result \"*\"]\r\n";
        for (const auto& [name, value] : others) // a std::map is in ASCII order
            text += "[" + name + " \"" + value + "\"]\r\n";
        text += "\r\n";
        // A comment goes on the movetext line in braces, with one blank before the result; an
        // empty comment writes nothing.
        text += record.comment.empty() ? "" : "{" + record.comment + "} ";
        text += "*\r\n\r\n";
    }
    return text;
}

// Boards with no side field, so the side comes from a preceding White or Black marker line, or is
// White by default.
constexpr const char* Mate = "8/8/8/8/8/8/6k1/4K2R";
constexpr const char* Draw = "8/8/8/8/8/8/5kq1/7K";

struct RulesCase {
    const char* name;
    Lines input;
    std::vector<Record> output;
    // The expected count of lines the rules left out; zero unless a row says otherwise.
    std::uint64_t leftOut = 0;
};

// Each row checks both the text and the left-out count. In the worked example, the White line
// makes Mate "w - - 0 1", and the Black line makes Draw "b - - 0 1". In the row counting 2,
// "8/8/8" and the board ending in X are left out. "Composed 1923/24" is not, since its first field
// has no "/", and "mate in 2" and "1. e4 e5" are ignored too. A tag line's value is capped by the
// 255-byte line length; see the Event cases.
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
     {{"Open", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1", "", false, {{"EventDate", "2003.08.02"}}},
      {"Open", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1", "", false, {{"EventDate", "2004.01.01"}}}}},
    {"a tag line holding \"/\" never takes the position",
     {"[Event \"E\"]", "[Date \"2003/08/02\"]", "[Site \"a/b/c/d/e/f/g/h\"]", Mate},
     {{"E",
       true,
       "8/8/8/8/8/8/6k1/4K2R w - - 0 1",
       "",
       false,
       {{"Date", "2003/08/02"}, {"Site", "a/b/c/d/e/f/g/h"}}}}},
    {"an Ask line is an Event line, and so are Event lines after it",
     {"[Event \"E1\"]", Mate, "[Ask \"Ask me\"]", Draw, "[AskDate \"x\"]", Mate, "[Event \"E3\"]",
      Draw},
     {{"E1", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"},
      {"Event me", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1"},
      {"Event me", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1", "", false, {{"AskDate", "x"}}},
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
    {"a tag is known by its whole name: WhiteElo is no White line, BlackElo no Black line",
     {"[Event \"E\"]", "[WhiteElo \"2700\"]", "[Black \"B\"]", Mate, "[BlackElo \"2770\"]",
      "[BlackTeam \"x\"]", Draw, "[EventDate \"d\"]", "[Asker \"a\"]", Mate},
     {{"E", false, "8/8/8/8/8/8/6k1/4K2R b - - 0 1", "", false, {{"WhiteElo", "2700"}}},
      {"E",
       true,
       "8/8/8/8/8/8/5kq1/7K w - - 0 1",
       "",
       false,
       {{"BlackElo", "2770"}, {"BlackTeam", "x"}, {"WhiteElo", "2700"}}},
      {"E",
       true,
       "8/8/8/8/8/8/6k1/4K2R w - - 0 1",
       "",
       false,
       {{"Asker", "a"},
        {"BlackElo", "2770"},
        {"BlackTeam", "x"},
        {"EventDate", "d"},
        {"WhiteElo", "2700"}}}}},
    {"a White and a Black line together are the players' names and choose no side",
     {"[Event \"E\"]", "[White \"Carlsen, M\"]", "[Black \"Caruana, F\"]", Mate, Draw,
      "[Black \"Caruana, F\"]", "[White \"Carlsen, M\"]", "8/8/8/8/8/8/5kq1/7K b"},
     {{"E",
       true,
       "8/8/8/8/8/8/6k1/4K2R w - - 0 1",
       "",
       false,
       {{"White", "Carlsen, M"}, {"Black", "Caruana, F"}}},
      {"E", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1"},
      {"E",
       false,
       "8/8/8/8/8/8/5kq1/7K b - - 0 1",
       "",
       false,
       {{"White", "Carlsen, M"}, {"Black", "Caruana, F"}}}}},
    {"tags carry until the same tag comes again or an Event begins a new header",
     {"[Site \"Wien\"]", "[Date \"1923.??.??\"]", "[Annotator \"A\"]", "[Event \"One\"]",
      "[Stipulation \"#2\"]", Mate, "[Stipulation \"#3\"]", "[Round \"2\"]", Draw,
      "[Site \"Graz\"]", "[Event \"Two\"]", Mate, "[Result \"1-0\"]", "[FEN \"x\"]",
      "[SetUp \"0\"]", "[Variant \"x\"]", "[Annotator \"\"]", "[Source \"S\"]", Draw},
     {{"One",
       true,
       "8/8/8/8/8/8/6k1/4K2R w - - 0 1",
       "",
       false,
       {{"Site", "Wien"}, {"Date", "1923.??.??"}, {"Annotator", "A"}, {"Stipulation", "#2"}}},
      {"One",
       true,
       "8/8/8/8/8/8/5kq1/7K w - - 0 1",
       "",
       false,
       {{"Site", "Wien"},
        {"Date", "1923.??.??"},
        {"Round", "2"},
        {"Annotator", "A"},
        {"Stipulation", "#3"}}},
      {"Two", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1", "", false, {{"Site", "Graz"}}},
      {"Two",
       true,
       "8/8/8/8/8/8/5kq1/7K w - - 0 1",
       "",
       false,
       {{"Site", "Graz"}, {"Source", "S"}}}}},
    {"a byte-order mark before the first line is skipped",
     {"\xef\xbb\xbf[Event \"Bom\"]", Mate, "\xef\xbb\xbf[Event \"Not first\"]", Draw},
     {{"Bom", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"},
      {"Bom", true, "8/8/8/8/8/8/5kq1/7K w - - 0 1"}}},
    {"a byte-order mark before a first position line",
     {"\xef\xbb\xbf"
      "8/8/8/8/8/8/6k1/4K2R w"},
     {{"?", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}}},
    {"a comment is wrapped at blanks into lines under 80 columns",
     {std::string(Mate) + " w - - c0 \"" + std::string(70, 'a') + " " + std::string(10, 'b') + " " +
      std::string(100, 'c') + " d\""},
     {{"?", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1",
       "c0 \"" + std::string(70, 'a') + "\r\n" + std::string(10, 'b') + "\r\n" +
           std::string(100, 'c') + "\r\nd\""}}},
    {"blanks in a row where a comment is wrapped become its line break",
     {std::string(Mate) + " w - - c0 \"" + std::string(70, 'a') + "    " + std::string(100, 'c') +
          "\"",
      std::string(Mate) + " w - - c0 \"" + std::string(76, 'a') + "    " + std::string(100, 'c') +
          "\""},
     {{"?", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1",
       "c0 \"" + std::string(70, 'a') + "\r\n" + std::string(100, 'c') + "\""},
      {"?", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1",
       "c0\r\n\"" + std::string(76, 'a') + "\r\n" + std::string(100, 'c') + "\""}}},
    {"a comment of control characters alone is none",
     {std::string(Mate) + " w - - \x01\x02 \x7f"},
     {{"?", true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}}},
    {"text that is not UTF-8 is read as Windows-1252",
     {"[Event \"Z\xfcrich \x93open\x94 \x80\x81\"]",
      "[Site \"K\xc3\xb8"
      "benhavn\"]",
      std::string(Mate) + " w - - c0 \"caf\xe9\""},
     {{"Z\xc3\xbcrich \xe2\x80\x9copen\xe2\x80\x9d \xe2\x82\xac ",
       true,
       "8/8/8/8/8/8/6k1/4K2R w - - 0 1",
       "c0 \"caf\xc3\xa9\"",
       false,
       {{"Site", "K\xc3\xb8"
                 "benhavn"}}}}},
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

// A single tag line and the Event value that must appear for it when a board follows.
struct EventCase {
    const char* name;
    std::string line;
    std::string written; // escaped, as in the Event tag
};

// A tag line holds at most 255 bytes. "[Event \"" is 8 bytes and the closing quote and bracket are
// 2 more, so 245 value bytes fit, and 300 L's become 245. With 244 L's, an escaped quote (2 bytes)
// or a two-byte UTF-8 character would make 246, so it is dropped whole. Each byte \x80 becomes
// three bytes: 81 of them make 243, and an 82nd would make 246.
const EventCase EventCases[] = {
    {"plain", "[Event \"Study 1\"]", "Study 1"},
    {"quotes and backslashes are escaped", "[Event \"Say \"hi\" to C:\\dir\"]",
     "Say \\\"hi\\\" to C:\\\\dir"},
    {"an escape in the input keeps its meaning", "[Event \"a \\\" b\"]", "a \\\" b"},
    {"escaped quotes are escaped once", "[Event \"He said \\\"hi\\\" to me\"]",
     "He said \\\"hi\\\" to me"},
    {"an escaped backslash is one backslash", "[Event \"C:\\\\dir\\\\\"]", "C:\\\\dir\\\\"},
    {"without quotes", "[Event Study 3]", "Study 3"},
    {"blanks around the value", "[Event   \"Study 4\"  ]  ", "Study 4"},
    {"no closing quote", "[Event \"open]", "open"},
    {"no closing bracket", "[Event \"Study 5\"", "Study 5"},
    {"empty value", "[Event \"\"]", "?"},
    {"no value", "[Event]", "?"},
    {"only the name", "[Event", "?"},
    {"quote right after the name", "[Event\"Tight\"]", "Tight"},
    {"control characters become blanks", std::string("[Event \"a\tb\x01\x7f\0c\"]", 16), "a b   c"},
    {"a value that is not UTF-8 is read whole as Windows-1252", "[Event \"Caf\xe9 \xc3\xa9tude\"]",
     "Caf\xc3\xa9 \xc3\x83\xc2\xa9tude"},
    {"Ask in the value becomes Event too", "[Ask \"Ask the Ask\"]", "Event the Event"},
    {"a tag line holds 255 bytes at most", "[Event \"" + std::string(300, 'L') + "\"]",
     std::string(245, 'L')},
    {"an escape is not cut in two", "[Event \"" + std::string(244, 'L') + "\"\"]",
     std::string(244, 'L')},
    {"nor is a UTF-8 character", "[Event \"" + std::string(244, 'L') + "\xc3\xa9\"]",
     std::string(244, 'L')},
    {"bytes that are no UTF-8 are cut as their UTF-8 passes",
     "[Event \"" + std::string(300, '\x80') + "\"]",
     [] {
         // 81 three-byte sequences, 243 bytes, the most that fit in the 245 bytes.
         std::string euros;
         for (int i = 0; i < 81; ++i)
             euros += "\xe2\x82\xac";
         return euros;
     }()},
};

// The line to read, the side to assume when the line gives none, and what Read must produce.
struct FenCase {
    const char* name;
    std::string line;
    // Passed to Read as the side for a board with no side field; rows with a side field show that
    // it is ignored then.
    bool whiteByDefault;
    std::string fen; // empty: not a board
    // What Read must return; the expected FEN is empty exactly when this is not None.
    BoardFault fault = BoardFault::None;
    // What Chess960() must report, checked only when the line is a board.
    bool chess960 = false;
};

// The longest board is 71 bytes: 64 single-square letters and 7 slashes. In "rnbqkbnr/pppppp11"
// the two digits sit at bytes 15 and 16, on either side of a 16-byte boundary. 33 eights, or 32
// eights plus eight pawns, make 264 squares, which is 8 more than 256; a square count kept in one
// byte would wrap to eight, and these rows require NotEightSquares. A seven-digit number is not
// read, so 1234567 leaves the move number at 1, and move 0 is written as 1.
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

// Each row's text and left-out count are checked separately, so a row can fail on either.
TEST_CASE("standard format: a table of inputs and the records they give") {
    for (const RulesCase& row : RulesCases) {
        const Converted converted = Convert(row.input);
        // CHECK_ROW labels a failing check with the row's name.
        CHECK_ROW(row.name, CHECK_EQ(converted.text, Records(row.output)));
        CHECK_ROW(row.name, CHECK_EQ(converted.leftOut, row.leftOut));
    }
}

TEST_CASE("standard format: the Event tag's value") {
    for (const EventCase& row : EventCases) {
        // Each tag line is followed by one board with side w, so the expected record differs from
        // the default only in Event.
        const Converted converted = Convert({row.line, "8/8/8/8/8/8/6k1/4K2R w"});
        CHECK_ROW(row.name,
                  CHECK_EQ(converted.text,
                           Records({{row.written, true, "8/8/8/8/8/8/6k1/4K2R w - - 0 1"}})));
    }
}

// Calls FenFields::Read directly, without the converter, to check the returned fault and, for
// boards, the text and the flags.
TEST_CASE("standard format: the FEN fields of a position line") {
    for (const FenCase& row : FenCases) {
        FenFields fen;
        const BoardFault fault = fen.Read(row.line, row.whiteByDefault);
        // A line is a board exactly when Read reports no fault.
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
    // Seed boards for the random edits: a standard opening, an empty board, the 71-byte longest
    // board, and ranks of joined digits.
    const std::string boards[] = {
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR",
        "8/8/8/8/8/8/8/8",
        "rnbqkbnr/pppppppp/pppppppp/pppppppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/RNBQKBNR",
        "11111111/8/1p1P1p1P/44/8/8/8/8",
    };
    // Bytes a board may hold, digits 0 and 9, letters that are no piece, a blank and a few high
    // and control bytes, so that edits make both boards and faults.
    const std::string_view alphabet = "/12345678pnbrqkPNBRQK09aXx \x80\xb1\x11\x0f";
    // A fixed seed, so every run tests the same fields.
    std::mt19937 random(2024);
    // Returns a uniform index in [0, count - 1]; count must not be zero.
    const auto pick = [&random](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::size_t boardsSeen = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string field = boards[pick(std::size(boards))];
        // Zero to three edits per field; zero leaves a seed board unchanged.
        for (std::size_t changes = pick(4); changes > 0; --changes) {
            // `at` may equal the size: an insert there appends, while a change or an erase does
            // nothing.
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
        // Fields are capped at LongestBoard bytes, the longest input the board check is given
        // here.
        if (field.size() > LongestBoard)
            field.resize(LongestBoard);
        std::string padded = field;
        // IsBoard gets a buffer of at least BoardCheckRead bytes, with random bytes after the
        // field; only the first field.size() bytes may decide its answer.
        while (padded.size() < BoardCheckRead)
            padded += alphabet[pick(alphabet.size())];
        bool adjacent = false;
        bool adjacentBytewise = false;
        const bool board = IsBoard(padded.data(), field.size(), adjacent);
        // The bytewise check sees only the field itself, with no bytes after it.
        const bool boardBytewise = IsBoardBytewise(field.data(), field.size(), adjacentBytewise);
        CHECK_ROW(field, CHECK_EQ(board, boardBytewise));
        // `adjacent` is compared only when both checks accept the field.
        if (board && boardBytewise)
            CHECK_ROW(field, CHECK_EQ(adjacent, adjacentBytewise));
        // Counts the accepted fields for the check at the end.
        boardsSeen += board;
    }
    CHECK(boardsSeen > 1000); // both kinds of field were met
}

// Before the reset, an Event line, an Ask line, another Event line and the too-short board "8/8"
// set the Event value and the left-out count. The record written after the reset carries Event "E"
// alone, so none of that state reaches the next game.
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

// Each of these positions is still written to the output; the converter counts each fault it
// finds, noting the first line where it occurs.
TEST_CASE("standard format: positions that readers refuse are written and named") {
    struct Row {
        const char* name;
        std::string line;
        PositionFaults faults;
    };
    // The check rows hinge on the side to move: only the side not to move may not be in check. The
    // black queen on a1 checks the white king on e1, which is a fault only with Black to move. A
    // pawn on e7 under the king on e8 gives no check, and kings side by side count as a check.
    const Row rows[] = {
        {"a legal position", "r3k3/8/8/8/8/8/8/R3K3 w Qq", 0},
        {"no king", "8/8/8/8/8/8/8/8 w", FaultBit(PositionFault::NoKing)},
        {"no black king", "8/8/8/8/8/8/8/4K3 w", FaultBit(PositionFault::NoKing)},
        {"two white kings", "4k3/8/8/8/8/8/8/K3K3 w", FaultBit(PositionFault::TooManyKings)},
        {"a pawn on the last rank", "P3k3/8/8/8/8/8/8/4K3 w",
         FaultBit(PositionFault::PawnOnEdgeRank)},
        {"a pawn on the first rank", "4k3/8/8/8/8/8/8/p3K3 b",
         FaultBit(PositionFault::PawnOnEdgeRank)},
        {"seventeen white pieces", "4k3/8/8/8/8/PPPPPPPP/PPPPPPPP/4K3 w",
         FaultBit(PositionFault::TooManyPieces)},
        {"the side not to move in check by a rook", "4k3/8/8/8/8/8/8/4RK2 w",
         FaultBit(PositionFault::OpponentInCheck)},
        {"the side to move in check is no fault", "4k3/8/8/8/8/8/8/4RK2 b", 0},
        {"in check by a pawn", "4k3/3P4/8/8/8/8/8/4K3 w", FaultBit(PositionFault::OpponentInCheck)},
        {"a pawn attacks forward only", "4k3/4P3/8/8/8/8/8/4K3 w", 0},
        {"in check by a knight", "4k3/8/3N4/8/8/8/8/4K3 w",
         FaultBit(PositionFault::OpponentInCheck)},
        {"in check by a bishop from afar", "4k3/8/8/1B6/8/8/8/4K3 w",
         FaultBit(PositionFault::OpponentInCheck)},
        {"a bishop blocked", "4k3/3p4/8/1B6/8/8/8/4K3 w", 0},
        {"white in check by a black queen, white to move", "4k3/8/8/8/8/8/8/q3K3 w", 0},
        {"white in check by a black queen, black to move", "4k3/8/8/8/8/8/8/q3K3 b",
         FaultBit(PositionFault::OpponentInCheck)},
        {"kings side by side", "8/8/8/8/8/8/4k3/4K3 w", FaultBit(PositionFault::OpponentInCheck)},
        {"castling rights without their rooks, dropped", "4k3/8/8/8/8/8/8/4K3 w KQ - 0 1",
         FaultBit(PositionFault::CastlingDropped)},
        {"an en-passant square that cannot be, dropped", "4k3/8/8/8/8/8/8/4K3 w - e6 0 1",
         FaultBit(PositionFault::EnPassantDropped)},
        {"faults together", "8/8/8/8/8/8/8/P7 w KQ",
         FaultBit(PositionFault::NoKing) | FaultBit(PositionFault::PawnOnEdgeRank) |
             FaultBit(PositionFault::CastlingDropped)},
    };
    for (const Row& row : rows) {
        ConverterValues values(nullptr, OutputText::DefaultBlock, OutputFormat::Standard);
        ApplyRules(values, "[Event \"E\"]");
        ApplyRules(values, row.line);
        CHECK_ROW(row.name, CHECK(!values.pgnText.Pending().empty()));
        for (std::size_t fault = 0; fault < PositionFaultCount; ++fault) {
            const bool expected = (row.faults & (1u << fault)) != 0;
            CHECK_ROW(row.name, CHECK_EQ(values.warned.faults[fault].count, expected ? 1u : 0u));
            if (expected)
                CHECK_ROW(row.name, CHECK_EQ(values.warned.faults[fault].firstLines[0], 2u));
        }
        // `positions` counts positions with any fault, once each, however many faults they have.
        CHECK_ROW(row.name, CHECK_EQ(values.warned.positions, (row.faults != 0 ? 1u : 0u)));
    }
}

TEST_CASE("standard format: a tag value cut to fit its line is named") {
    ConverterValues values(nullptr, OutputText::DefaultBlock, OutputFormat::Standard);
    ApplyRules(values, "[Event \"" + std::string(245, 'L') + "\"]");
    ApplyRules(values, "[Annotator \"" + std::string(241, 'L') + "\"]");
    ApplyRules(values, "[Annotator \"" + std::string(242, 'L') + "\"]");
    ApplyRules(values, std::string(Mate) + " w - - id \"" + std::string(300, 'i') + "\"");
    // The TagValueCut slot of warned.faults, which holds the count and the first lines.
    const auto& cuts = values.warned.faults[WarnedLines::TagValueCut];
    CHECK_EQ(cuts.count, 1u);
    CHECK_EQ(cuts.firstLines[0], 3u);
    ConverterValues byId(nullptr, OutputText::DefaultBlock, OutputFormat::Standard);
    ApplyRules(byId, std::string(Mate) + " w - - id \"" + std::string(300, 'i') + "\"");
    CHECK_EQ(byId.warned.faults[WarnedLines::TagValueCut].count, 1u);
    CHECK_EQ(byId.warned.faults[WarnedLines::TagValueCut].firstLines[0], 1u);
}
