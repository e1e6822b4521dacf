// Splitting into lines, block by block: terminators, lines across blocks, the
// bytes counted.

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
