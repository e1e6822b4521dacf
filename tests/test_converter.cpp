// The converter rules, as a table of inputs and the exact PGN text they give,
// and the output text that carries it in blocks.

#include "check.h"
#include "converter.h"

#include <string>
#include <vector>

using namespace Kestrov;

namespace {

using Lines = std::vector<std::string>;

// Each input line without terminator; each output line gets CR LF.
std::string Convert(const Lines& lines) {
    // The converter is reset before the lines go in. The result is read from pgnText's pending
    // text, so the whole output is expected to be still pending once the rules have run.
    ConverterValues values;
    ResetConverter(values);
    for (const std::string& line : lines)
        ApplyRules(values, line);
    return std::string(values.pgnText.Pending());
}

// An empty list gives an empty string, which is the expected text of a row with no output.
std::string CrLfLines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

struct RulesCase {
    const char* name;
    Lines input;
    Lines output;
};

// In these rows a White marker adds " w" to the FEN and writes White to move, and a Black marker
// adds " b". A position with no marker gets nothing added and is still labelled Black to move.
const RulesCase RulesCases[] = {
    {"worked example",
     {"[Event \"Study 1\"]", "[White \"Mate in 2\"]", "8/8/8/8/8/8/6k1/4K2R", "[Event \"Study 2\"]",
      "[Black \"Draw\"]", "8/8/8/8/8/8/5kq1/7K"},
     {"[Event \"Study 1\"]", "[White \"White to move\"]", "[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]", "*",
      "[Event \"Study 2\"]", "[White \"Black to move\"]", "[FEN \"8/8/8/8/8/8/5kq1/7K b\"]", "*"}},
    {"positions only: the first one alone, black without a mark",
     {"8/8/8/8/8/8/8/K6k", "8/8/8/8/8/8/8/k6K", "4k3/8/8/8/8/8/8/4K3"},
     {"[White \"Black to move\"]", "[FEN \"8/8/8/8/8/8/8/K6k\"]", "*"}},
    {"a full FEN with side w is white, whatever the marker",
     {"[Black \"x\"]", "8/8/8/8/8/8/8/K6k w - - 0 1"},
     {"[White \"White to move\"]", "[FEN \"8/8/8/8/8/8/8/K6k w - - 0 1 b\"]", "*"}},
    {"tag names match case-sensitively",
     {"[event \"x\"]", "[white \"y\"]", "8/8/8/8/8/8/8/K6k"},
     {"[White \"Black to move\"]", "[FEN \"8/8/8/8/8/8/8/K6k\"]", "*"}},
    {"EventDate counts as Event; a dated tag line after it is the position",
     {"[EventDate \"2003.08.02\"]", "[Date \"2003/08/02\"]", "8/8/8/8/8/8/8/K6k"},
     {"[EventDate \"2003.08.02\"]", "[White \"Black to move\"]", "[FEN \"[Date \"2003/08/02\"]\"]",
      "*"}},
    {"an Event line with a slash is an Event line",
     {"[Event \"a/b\"]", "8/8 w"},
     {"[Event \"a/b\"]", "[White \"White to move\"]", "[FEN \"8/8 w\"]", "*"}},
    {"Ask becomes Event and silences later Event lines",
     {"[Event \"E1\"]", "1/1", "[Ask \"Ask me\"]", "2/2", "[Event \"E3\"]", "3/3", "[AskAsk]",
      "4/4"},
     {"[Event \"E1\"]", "[White \"Black to move\"]", "[FEN \"1/1\"]", "*", "[Event \"Event me\"]",
      "[White \"Black to move\"]", "[FEN \"2/2\"]", "*", "[White \"Black to move\"]",
      "[FEN \"3/3\"]", "*", "[EventEvent]", "[White \"Black to move\"]", "[FEN \"4/4\"]", "*"}},
    {"markers: WhiteElo sets w, a later Black line b, kept across ignored lines",
     {"1/1", "[WhiteElo \"2700\"]", "[Black \"B\"]", "[Site \"s\"]", "[Event \"E\"]", "2/2"},
     {"[White \"Black to move\"]", "[FEN \"1/1\"]", "*", "[Event \"E\"]",
      "[White \"Black to move\"]", "[FEN \"2/2 b\"]", "*"}},
    {"the marker is used once",
     {"[White \"W\"]", "1/1", "[Event \"E\"]", "2/2"},
     {"[White \"White to move\"]", "[FEN \"1/1 w\"]", "*", "[Event \"E\"]",
      "[White \"Black to move\"]", "[FEN \"2/2\"]", "*"}},
    {"trailing spaces stay inside the tag, before the marker",
     {"[White \"W\"]", "8/8  "},
     {"[White \"White to move\"]", "[FEN \"8/8   w\"]", "*"}},
    {"a trailing blank before a black marker is no white mark",
     {"[Black \"B\"]", "8/8 "},
     {"[White \"Black to move\"]", "[FEN \"8/8  b\"]", "*"}},
    {"lines with ] or ; are not positions before a tag line",
     {"[Site \"a/b\"]", "1/1; comment", "2/2"},
     {"[White \"Black to move\"]", "[FEN \"2/2\"]", "*"}},
    {"while a position is expected, any line with a slash is taken",
     {"[Event \"E\"]", "[Site \"x\"]", "", "1/1; mate in 2"},
     {"[Event \"E\"]", "[White \"Black to move\"]", "[FEN \"1/1; mate in 2\"]", "*"}},
    {"after a record, position lines wait for the next tag line",
     {"[Event \"E\"]", "1/1", "2/2", "[Site \"x/y\"]", "3/3"},
     {"[Event \"E\"]", "[White \"Black to move\"]", "[FEN \"1/1\"]", "*"}},
    {"empty lines change nothing",
     {"", "[Black \"B\"]", "", "[Event \"E\"]", "", "", "1/1", "", "2/2"},
     {"[Event \"E\"]", "[White \"Black to move\"]", "[FEN \"1/1 b\"]", "*"}},
    {"bytes pass through unchanged",
     {std::string("[Event \"Caf\xe9 \xc3\xa9\0\x01\"]", 19), std::string("r\xffk/8\0", 6)},
     {std::string("[Event \"Caf\xe9 \xc3\xa9\0\x01\"]", 19), "[White \"Black to move\"]",
      std::string("[FEN \"r\xffk/8\0\"]", 14), "*"}},
    {"nothing recognised", {"[Site \"x\"]", "hello", "", "[Round \"1\"]"}, {}},
};

// Collects what an output text passes on.
struct Collector : OutputSink {
    // The pushed size makes writes.size() the 1-based number of this write, so write number
    // failOnWrite returns false. With failOnWrite at 0 it never matches, because the count is at
    // least 1.
    bool Write(std::string_view bytes) override {
        writes.push_back(bytes.size());
        text.append(bytes);
        return failOnWrite != writes.size();
    }
    std::string text;
    std::vector<std::size_t> writes;
    std::size_t failOnWrite = 0; // 1-based; 0: never
};

} // namespace

// CHECK_ROW names the failing row.
TEST_CASE("rules: a table of inputs and outputs") {
    for (const RulesCase& row : RulesCases)
        CHECK_ROW(row.name, CHECK_EQ(Convert(row.input), CrLfLines(row.output)));
}

// The Ask line sets askSeen and the White line sets the marker before the reset. Afterwards an
// Event line must come out unchanged rather than silenced by the earlier Ask.
TEST_CASE("rules: reset starts afresh") {
    ConverterValues values;
    ApplyRules(values, "[Ask \"a\"]");
    ApplyRules(values, "[White \"w\"]");
    ResetConverter(values);
    CHECK(values.state == ClassifierState::Initial);
    CHECK(values.sideMarker.empty());
    CHECK(!values.askSeen);
    CHECK_EQ(values.pgnText.Size(), 0u);
    ApplyRules(values, "[Event \"E\"]");
    CHECK_EQ(values.pgnText.Pending(), std::string_view("[Event \"E\"]\r\n"));
}

// With 8-byte blocks, "abc" and "defgh" make exactly 8 and nothing is written. "ij" passes
// "abcdefgh" on. The 20 x bytes top "ij" up to 8 with six of them, then the other 14 go out as one
// write, leaving "yz" pending: 8+8+14+2 = 32.
TEST_CASE("output text: full blocks are passed on, large pieces directly") {
    Collector sink;
    OutputText text(&sink, 8);
    text.Append("abc");
    text.Append("defgh"); // exactly one block: kept until more comes
    CHECK_EQ(sink.writes, std::vector<std::size_t>{});
    text.Append("ij");
    text.Append(std::string(20, 'x')); // fills the block, then goes on as it is
    text.Append("yz");
    CHECK_EQ(sink.writes, (std::vector<std::size_t>{8, 8, 14}));
    // Size counts every byte appended, whether written or pending, so Flush leaves it at 32.
    CHECK_EQ(text.Size(), 32u);
    CHECK_EQ(sink.text + std::string(text.Pending()), "abcdefghij" + std::string(20, 'x') + "yz");
    CHECK(text.Flush());
    CHECK_EQ(text.Pending(), std::string_view());
    CHECK_EQ(text.Size(), 32u);
}

// The sink fails its second write. After that no further write reaches it, and Flush reports the
// kept failure without writing.
TEST_CASE("output text: the first failure is kept and later text dropped") {
    Collector sink;
    sink.failOnWrite = 2;
    OutputText text(&sink, 4);
    for (int i = 0; i < 5; ++i)
        text.Append("abcd!");
    CHECK(text.Failed());
    CHECK_EQ(sink.writes.size(), 2u);
    CHECK(!text.Flush());
    CHECK_EQ(sink.writes.size(), 2u);
}
