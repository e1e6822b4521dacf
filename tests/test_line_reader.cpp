// Splitting into lines, block by block: terminators, lines across blocks, the
// bytes counted; and the searches for bytes that the lines and the rules use.

#include "check.h"
#include "line_reader.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Kestrov;

namespace {

// Bytes from memory, handed out `piece` at a time at most.
class MemorySource : public ByteSource {
  public:
    MemorySource(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
    SystemError Read(char* buffer, std::size_t capacity, std::size_t& got) override {
        got = std::min({capacity, piece_, bytes_.size() - at_});
        std::copy_n(bytes_.data() + at_, got, buffer);
        at_ += got;
        return {};
    }

  private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

struct Split {
    std::vector<std::string> lines;
    std::vector<std::int64_t> consumed; // after each line
    int blocks = 0;
};

Split SplitLines(const std::string& bytes, std::size_t blockSize, std::size_t piece) {
    MemorySource source(bytes, piece);
    LineReader reader(source, blockSize);
    Split split;
    for (bool ended = false; !ended; ++split.blocks) {
        const SystemError error = reader.ReadBlock(
            [&](std::string_view line) {
                split.lines.emplace_back(line);
                split.consumed.push_back(reader.Consumed());
            },
            ended);
        REQUIRE(!error.Failed());
    }
    return split;
}

struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

const SplitCase SplitCases[] = {
    {"CR LF", "a\r\nbc\r\n", {"a", "bc"}},
    {"lone LF and lone CR", "a\nb\rc\r\n", {"a", "b", "c"}},
    {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
    {"empty lines are lines", "\r\n\n\r\r\n", {"", "", "", ""}},
    {"a last line without terminator", "a\r\nlast", {"a", "last"}},
    {"a last CR alone", "a\r", {"a"}},
    {"nothing", "", {}},
    {"NUL and high bytes are content",
     std::string("a\0\xff\r\nb", 6),
     {std::string("a\0\xff", 3), "b"}},
    {"long lines",
     std::string(40, 'x') + "\r\n" + std::string(17, 'y'),
     {std::string(40, 'x'), std::string(17, 'y')}},
};

// Lines of every length from 0 to 150 bytes, with every terminator, so that
// line ends fall at every place of a 64-byte stretch and past it.
SplitCase LongAndShortLines() {
    const char* const terminators[] = {"\r\n", "\n", "\r"};
    SplitCase row{"lines of every length", "", {}};
    for (std::size_t length = 0; length <= 150; ++length) {
        std::string line(length, static_cast<char>('a' + length % 26));
        row.bytes += line + terminators[length % 3];
        row.lines.push_back(line);
    }
    return row;
}

} // namespace

TEST_CASE("lines: lines of every length, in blocks of every size") {
    const SplitCase row = LongAndShortLines();
    for (std::size_t block = 1; block <= row.bytes.size() + 1; block += block < 300 ? 1 : 97) {
        const Split split = SplitLines(row.bytes, block, block);
        CHECK_ROW("block " + std::to_string(block), CHECK_EQ(split.lines, row.lines));
    }
}

TEST_CASE("lines: the same whatever the block and read sizes") {
    for (const SplitCase& row : SplitCases) {
        // Block and read sizes from one byte up, so every line, every CR LF
        // pair and every terminator lands on a block edge somewhere.
        for (std::size_t block = 1; block <= row.bytes.size() + 1; ++block) {
            for (const std::size_t piece : {block, std::size_t{1}, std::size_t{3}}) {
                const Split split = SplitLines(row.bytes, block, piece);
                const std::string name = std::string(row.name) + ", block " +
                                         std::to_string(block) + ", read " + std::to_string(piece);
                CHECK_ROW(name, CHECK_EQ(split.lines, row.lines));
                // Each line notes what was consumed; the last ends with every byte.
                CHECK_ROW(name, CHECK_EQ(split.consumed.size(), row.lines.size()));
                if (!split.consumed.empty())
                    CHECK_ROW(name, CHECK_EQ(split.consumed.back(),
                                             static_cast<std::int64_t>(row.bytes.size())));
            }
        }
    }
}

TEST_CASE("lines: bytes consumed count each line's terminator") {
    const Split split = SplitLines("ab\r\nc\nd\re", 64, 64);
    CHECK_EQ(split.consumed, (std::vector<std::int64_t>{4, 6, 8, 9}));
    CHECK_EQ(split.blocks, 2); // one block of bytes, one that finds the end
}

TEST_CASE("lines: a failing read is reported") {
    struct Failing : ByteSource {
        SystemError Read(char*, std::size_t, std::size_t&) override { return {5, "I/O error"}; }
    } source;
    LineReader reader(source, 16);
    bool ended = false;
    CHECK_EQ(reader.ReadBlock([](std::string_view) {}, ended).code, 5);
    CHECK(!ended);
}

TEST_CASE("lines: the line end search finds the first CR or LF") {
    // The fast search and the portable one, which other processors use.
    for (const auto find : {&FindLineEnd, &FindLineEndPortable}) {
        for (std::size_t length = 0; length < 40; ++length) {
            for (const char end : {'\r', '\n'}) {
                std::string text(length, 'a');
                text += end;
                text += std::string(9, '\n');
                CHECK_ROW(std::to_string(length),
                          CHECK_EQ(find(text.data(), text.data() + text.size()) - text.data(),
                                   static_cast<std::ptrdiff_t>(length)));
                // Nothing past the end is looked at.
                CHECK_ROW(std::to_string(length),
                          CHECK(find(text.data(), text.data() + length) == text.data() + length));
            }
        }
        // Bytes one off from CR and LF, and with the high bit set, are not ends.
        const std::string near("\x0b\x0c\x0e\x09\x8a\x8d\xff\x00nearly\x0b\x0c\x0e\x09\x8a\x8d\xff",
                               21);
        CHECK(find(near.data(), near.data() + near.size()) == near.data() + near.size());
    }
}

TEST_CASE("byte search: the first of one or two bytes, at every place of a block") {
    // The rules look for "/", and for "]" or ";", in every line: the fast
    // search and the portable one, at each offset in and around a 16-byte
    // block and its 8-byte words.
    using Find = const char* (*)(const char*, const char*);
    const struct {
        const char* name;
        Find find;
        std::string wanted; // each of these is found; the filler is not
    } searches[] = {
        {"slash", &FindAny<'/'>, "/"},
        {"slash, portable", &FindAnyPortable<'/'>, "/"},
        {"bracket or semicolon", &FindAny<']', ';'>, "];"},
        {"bracket or semicolon, portable", &FindAnyPortable<']', ';'>, "];"},
    };
    for (const auto& search : searches) {
        for (const char wanted : search.wanted) {
            for (std::size_t length = 0; length < 40; ++length) {
                const std::string row = std::string(search.name) + " at " + std::to_string(length);
                // Bytes one off from those searched for, and with the high bit
                // set, around the one that is.
                std::string text;
                for (std::size_t i = 0; i < length; ++i)
                    text += "\x2e\x30\xaf\x5c\x5e\x3a\x3c\xbb\xdd"[i % 9];
                text += wanted;
                text += search.wanted + search.wanted;
                const char* const begin = text.data();
                CHECK_ROW(row, CHECK_EQ(search.find(begin, begin + text.size()) - begin,
                                        static_cast<std::ptrdiff_t>(length)));
                // Nothing past the end is looked at.
                CHECK_ROW(row, CHECK(search.find(begin, begin + length) == begin + length));
            }
        }
    }
}

TEST_CASE("byte search: a blank followed by w") {
    const struct {
        std::string text;
        bool holds;
    } cases[] = {
        {"", false},
        {" ", false},
        {"w", false},
        {" w", true},
        {"w ", false},
        {" W", false},
        {"  w", true},  // the second blank starts it
        {" x w", true}, // the first blank does not
        {"8/8/8 b - - 0 1", false},
        {"8/8/8 b - - 0 1 w", true},
        {std::string(15, 'x') + " w", true}, // the pair across a 16-byte block
        {std::string(15, 'x') + " ", false}, // a blank last: nothing after it is read
        {std::string(31, 'x') + " w", true},
        {std::string(40, ' '), false},
        {std::string(40, ' ') + 'w', true},
    };
    // At every place in and around 16-byte blocks: a pair ends a run of
    // blanks; blanks after a run of w make none.
    std::vector<std::pair<std::string, bool>> table;
    for (std::size_t length = 0; length < 40; ++length) {
        table.emplace_back(std::string(length, ' ') + "w  ", length > 0);
        table.emplace_back(std::string(length, 'w') + "  ", false);
        table.emplace_back(std::string(length, 'x') + " w", true);
    }
    for (const auto& [text, holds] : cases)
        table.emplace_back(text, holds);
    for (const auto& [text, holds] : table) {
        CHECK_ROW(text, CHECK_EQ((HoldsPair<' ', 'w'>(text)), holds));
        // Only the bytes of the view count, whatever follows them in memory.
        const std::string followed = text + 'w';
        CHECK_ROW(text,
                  CHECK_EQ((HoldsPair<' ', 'w'>(std::string_view(followed).substr(0, text.size()))),
                           holds));
    }
}
