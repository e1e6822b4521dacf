// Lines longer than the reader holds: the rules in steps, fed piece by piece,
// write the same text, byte for byte, as the rules on whole lines, in both
// formats, and leave out the same lines under the same numbers.

#include "check.h"
#include "converter.h"
#include "files.h"
#include "line_reader.h"
#include "long_line.h"
#include "reference_lines.h"

#include <algorithm>
#include <string>

using namespace Kestrov;
using namespace Kestrov::Testing;

namespace {

// Serves a string as a byte source in pieces of at most `piece` bytes, so each read can end in the
// middle of a line at a chosen place. With 10 bytes, piece 3 and capacity 7, the reads give 3, 3,
// 3, 1 and then 0 bytes.
class MemorySource : public ByteSource {
  public:
    // The string is viewed, not copied, so the caller's bytes must outlive the source.
    MemorySource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    SystemError Read(char* buffer, std::size_t capacity, std::size_t& got) override {
        // The count is the smallest of the caller's room, the piece size and what is left. Once
        // all bytes are served it is 0, and the error is still empty.
        got = std::min({capacity, piece_, bytes_.size()});
        std::copy_n(bytes_.data(), got, buffer);
        bytes_.remove_prefix(got);
        return {};
    }

  private:
    // What has not been served yet; each read cuts its bytes off the front.
    std::string_view bytes_;
    std::size_t piece_;
};

// The text written and, in the standard format, the lines left out, with
// their numbers.
std::string Written(const ConverterValues& values) {
    // Begins with the text the converter holds, so the comparison covers all written output and
    // not only what reached a file.
    std::string written(values.pgnText.Pending());
    for (const LeftOutLines::Fault& fault : values.leftOut.faults) {
        written += "\nleft out: ";
        written += std::to_string(fault.count);
        written += " at";
        for (std::size_t i = 0; i < std::min<std::uint64_t>(fault.count, LeftOutLines::ShownLines);
             ++i)
            written += ' ' + std::to_string(fault.firstLines[i]);
    }
    return written;
}

// The reference result: the whole input is split into complete lines, and each line goes through
// ApplyRules in one call.
std::string Whole(std::string_view bytes, OutputFormat format) {
    ConverterValues values(nullptr, OutputText::DefaultBlock, format);
    // Both this and InSteps reset the converter before the first line, so the two paths start from
    // the same state.
    ResetConverter(values);
    for (const std::string_view line : ReferenceLines(bytes))
        ApplyRules(values, line);
    return Written(values);
}

// Lines longer than `limit` go to the long-line rules, which keep at most
// `kept` bytes in memory and the rest in a scratch file in `folder`.
std::string InSteps(std::string_view bytes, OutputFormat format, std::size_t block,
                    std::size_t limit, std::size_t kept, const TempFolder& folder) {
    // The source and the reader use the same block size, so no read returns more than `block`
    // bytes.
    MemorySource source(bytes, block);
    LineReader reader(source, block);
    ConverterValues values(nullptr, OutputText::DefaultBlock, format);
    ResetConverter(values);
    // The long-line rules write into the same `values` that ApplyRules uses for short lines, so
    // the text of both paths ends up in one place for Written.
    LongLines longLines(values, folder.File("set1.fen"), kept);
    // Short lines still reach the callback of ReadBlock. Only lines past `limit` are handed to the
    // sink.
    reader.SetLongLineSink(&longLines, limit);
    // ReadBlock may deliver any number of lines per call, including none. The loop runs until it
    // reports the end, and REQUIRE stops the test at the first error.
    for (bool ended = false; !ended;) {
        const SystemError error =
            reader.ReadBlock([&](std::string_view line) { ApplyRules(values, line); }, ended);
        REQUIRE(!error.Failed());
    }
    return Written(values);
}

struct Case {
    const char* name;
    std::string bytes;
};

// Joins `times` copies of `text`; zero or fewer gives an empty string.
std::string Repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Every long line here is longer than the largest limit tried (40): Repeated("8/", 40) alone is 80
// bytes. Even the 11-byte "[Event \"E\"]" line goes the long way at limits 6 and 7, while "1/1" (3
// bytes) always stays short. The Ask line repeats partial matches of "Ask" so that a match can
// straddle any piece boundary.
const Case Cases[] = {
    {"a long position with its marker",
     "[Event \"E\"]\r\n[Black \"x\"]\r\n" + Repeated("8/", 40) + "\r\n"},
    {"a long position before any tag line", Repeated("8/", 40) + " w\r\n[Event \"E\"]\r\n1/1\r\n"},
    {"' w' anywhere in a long position",
     "[Event \"E\"]\r\n" + Repeated("8/8 ", 20) + "w" + Repeated("/", 30) + "\r\n"},
    {"a long line without '/' is no position",
     "[Event \"E\"]\r\n" + Repeated("xy ", 30) + "\r\n1/1\r\n"},
    {"']' or ';' in a long first line",
     Repeated("8/", 30) + "]\r\n" + Repeated("8/", 30) + ";\r\n[Event \"E\"]\r\n1/1\r\n"},
    {"a long Ask tag line, 'Ask' at every place",
     "[Ask " + Repeated("AsAskAAsk", 15) + "As\r\n" + Repeated("8/", 20) + "\r\n"},
    {"a long Event tag line, and one dropped after Ask", "[Event " + Repeated("e", 50) +
                                                             "\r\n1/1\r\n[Ask \"A\"]\r\n[Event " +
                                                             Repeated("f", 50) + "\r\n2/2\r\n"},
    {"a long White marker line that is also a position",
     "[Event \"E\"]\r\n[White " + Repeated("w/", 30) + "\r\n"},
    {"long lines ignored after a record", "[Event \"E\"]\r\n1/1\r\n" + Repeated("9/", 40) +
                                              "\r\n[White " + Repeated("z", 40) +
                                              "\r\n[Event \"F\"]\r\n2/2\r\n"},
    {"long lines with CR, LF and CR LF, the last one unterminated",
     "[Event \"E\"]\r" + Repeated("7/", 33) + "\n[Event \"F\"]\r\n" + Repeated("6/", 33)},
    {"long EPD lines and boards, numbered among short lines",
     "8/8\r\n" + Repeated("8/", 7) + "8 w - - bm " + Repeated("Nf3 ", 20) + "; id \"A\"\r\n" +
         "[Event \"" + Repeated("e", 40) + "\"]\r\n" + Repeated("1/", 30) + "\r\n" +
         "r3k2r/8/8/8/8/8/8/R3K2R b HAha - " + Repeated("c0 x; ", 10) + "\r\n"},
};

} // namespace

// 2 formats × 11 cases × 4 block sizes × 4 limits × 3 kept sizes make 1056 runs, each compared
// with one whole-line result per format and case. Block 1 feeds one byte per read. Kept 0 holds no
// byte in memory. Kept 1000 is more than the longest line here, the 142-byte Ask line.
TEST_CASE("long lines: the same text as whole lines, at every block, limit and memory size") {
    // One folder serves every run, so the emptiness check at the end covers the scratch files of
    // all 1056 runs.
    TempFolder folder;
    for (const OutputFormat format : {OutputFormat::Original, OutputFormat::Standard})
        for (const Case& row : Cases) {
            const std::string expected = Whole(row.bytes, format);
            for (const std::size_t block : {1, 3, 7, 64})
                for (const std::size_t limit : {6, 7, 13, 40})
                    for (const std::size_t kept : {0, 5, 1000}) {
                        const std::string name =
                            std::string(row.name) +
                            (format == OutputFormat::Standard ? ", standard" : "") + ", block " +
                            std::to_string(block) + ", limit " + std::to_string(limit) + ", kept " +
                            std::to_string(kept);
                        CHECK_ROW(name,
                                  CHECK_EQ(InSteps(row.bytes, format, block, limit, kept, folder),
                                           expected));
                    }
        }
    // The scratch files had no name and are gone with the run.
    CHECK(Entries(folder.Path()).empty());
}

// Each line is fed to AskAsEvent in two pieces, cut at every place from 0 (first piece empty) to
// the full length (second piece empty). The texts hold partial "Ask" prefixes, so a match can fall
// across the cut.
TEST_CASE("long lines: 'Ask' replaced across pieces of every size") {
    for (const std::string_view text :
         {"AAsk", "AsAsk", "AskAsk", "A", "As", "Ask", "AsA", "AAA"}) {
        const std::string line = "[Ask " + std::string(text);
        for (std::size_t cut = 0; cut <= line.size(); ++cut) {
            // Fresh values for each cut, so the outputs of earlier cuts do not pile up.
            ConverterValues values;
            AskAsEvent replace;
            replace.Append(values.pgnText, std::string_view(line).substr(0, cut));
            replace.Append(values.pgnText, std::string_view(line).substr(cut));
            replace.Finish(values.pgnText);
            ConverterValues whole;
            ApplyRules(whole, line);
            // The whole-line rules end the line with CR LF and the piecewise Append/Finish calls
            // do not, so CR LF is added to the piecewise side before comparing.
            CHECK_ROW(line + " cut at " + std::to_string(cut),
                      CHECK_EQ(std::string(values.pgnText.Pending()) + "\r\n",
                               std::string(whole.pgnText.Pending())));
        }
    }
}

TEST_CASE("long lines: a line of any kind is taken up to a limit, and no further") {
    // Lines longer than 6 bytes go in pieces; 5 bytes are kept in memory, the
    // rest in a scratch file; no line may pass 64 bytes.
    constexpr std::uint64_t Limit = 64;
    // `fails` says whether the run must stop with the too-large error, not whether the input is
    // malformed.
    struct Row {
        const char* name;
        std::string bytes;
        bool fails;
    };
    // Byte counts exclude the terminator. Repeated("8/", 32) is 64 bytes and one more "8" makes
    // 65. "[Event " (7) plus 57 e is 64, and plus 58 is 65. "[Ask " (5) plus 60 a is 65. The 1000
    // NUL bytes have no line end and pass 64.
    const Row rows[] = {
        {"a position of 64 bytes", "[Event \"E\"]\r\n" + Repeated("8/", 32) + "\r\n", false},
        {"a position of 65 bytes", "[Event \"E\"]\r\n" + Repeated("8/", 32) + "8\r\n", true},
        {"NUL bytes with no line end, as from /dev/zero", std::string(1000, '\0'), true},
        {"an Event line of 64 bytes is copied as it comes",
         "[Event " + Repeated("e", 57) + "\r\n1/1\r\n", false},
        {"an Event line of 65 bytes", "[Event " + Repeated("e", 58) + "\r\n1/1\r\n", true},
        {"an Ask line of 65 bytes", "[Ask " + Repeated("a", 60) + "\r\n1/1\r\n", true},
        {"a line of 64 bytes that cannot be a record is only looked at",
         "[Event \"E\"]\r\n1/1\r\n" + Repeated("9/", 32) + "\r\n", false},
        {"a line of 65 bytes that cannot be a record",
         "[Event \"E\"]\r\n1/1\r\n" + Repeated("9/", 32) + "9\r\n", true},
    };
    // Only the code of this error is compared; the description is checked against its own text
    // below.
    const SystemError tooLarge = Platform::TooLargeError("");
    for (const Row& row : rows) {
        TempFolder folder;
        // With 7-byte blocks and the sink at 6 bytes, every line in these rows except "1/1" goes
        // through the long-line rules, so the 64-byte bound is reached in pieces.
        MemorySource source(row.bytes, 7);
        LineReader reader(source, 7);
        ConverterValues values;
        ResetConverter(values);
        LongLines longLines(values, folder.File("set1.fen"), 5, Limit);
        reader.SetLongLineSink(&longLines, 6);
        SystemError error;
        // Unlike InSteps, the loop stops at the first failure instead of REQUIRE-ing none, so the
        // failing rows can inspect the error.
        for (bool ended = false; !ended && !error.Failed();)
            error =
                reader.ReadBlock([&](std::string_view line) { ApplyRules(values, line); }, ended);
        if (row.fails) {
            CHECK_ROW(row.name, CHECK_EQ(error.code, tooLarge.code));
            CHECK_ROW(row.name,
                      CHECK_EQ(error.description, "A line of the input is longer than 64 bytes"));
        } else {
            CHECK_ROW(row.name, CHECK(!error.Failed()));
            // A line at exactly the bound is not cut: the result matches the whole-line reference
            // in the original format.
            CHECK_ROW(row.name,
                      CHECK_EQ(Written(values), Whole(row.bytes, OutputFormat::Original)));
        }
        // The scratch file is gone as soon as the line fails.
        CHECK_ROW(row.name, CHECK(Entries(folder.Path()).empty()));
    }
}

TEST_CASE("long lines: the standard format reads a line whole, or names it left out") {
    // A line of the file read whole (every operation kept), one longer than
    // the standard format gathers (named left out, the run goes on), and the
    // same first line from a pipe, whose bound ends the run.
    const std::string operations = "id \"long\"; hmvc 5; c0 \"" + Repeated("x", 80) + "\";";
    // A c0 value of WholeLineLimit bytes plus its quotes and semicolon makes the line longer than
    // the standard format gathers whole.
    const std::string past = "c0 \"" + std::string(LongLines::WholeLineLimit, 'y') + "\";";
    struct Row {
        const char* name;
        std::string operations;
        std::uint64_t lineLimit;
    };
    const Row rows[] = {
        {"kept whole", operations, LongLines::NoLimit},
        {"longer than gathered", past, LongLines::NoLimit},
        {"longer than a pipe's bound", operations, 100},
    };
    for (const Row& row : rows) {
        const std::string bytes = "[Event \"E\"]\r\n4k3/8/8/8/8/8/8/4K3 b - - " + row.operations +
                                  "\r\n4k3/8/8/8/8/8/8/4K3 w\r\n";
        // Small blocks, so that every line spans some; larger ones for the huge line.
        const std::size_t block = bytes.size() < 1000 ? 7 : std::size_t{1} << 20;
        MemorySource source(bytes, block);
        LineReader reader(source, block);
        ConverterValues values(nullptr, OutputText::DefaultBlock, OutputFormat::Standard);
        TempFolder folder;
        // Kept 0 sends every byte past the sink's limit to the scratch file. The last argument is
        // the pipe-like bound, or NoLimit for a file.
        LongLines longLines(values, folder.File("set1.fen"), 0, row.lineLimit);
        // Every position line here is longer than 20 bytes (the 80 x alone are 80), so each one
        // goes through the long-line rules.
        reader.SetLongLineSink(&longLines, 20);
        SystemError error;
        for (bool ended = false; !ended && !error.Failed();)
            error =
                reader.ReadBlock([&](std::string_view line) { ApplyRules(values, line); }, ended);
        const std::string_view text = values.pgnText.Pending();
        const auto& tooLong = values.leftOut.faults[LeftOutLines::TooLong];
        // With a bound the run stops with the too-large error, and only that code is checked, not
        // the output.
        if (row.lineLimit != LongLines::NoLimit) {
            CHECK_ROW(row.name, CHECK_EQ(error.code, Platform::TooLargeError("").code));
            continue;
        }
        CHECK_ROW(row.name, CHECK(!error.Failed()));
        if (row.operations == operations) {
            // The "hmvc 5" operation becomes the halfmove field: "b - -" followed by 5, then
            // fullmove 1.
            CHECK_ROW(row.name, CHECK(text.find("[FEN \"4k3/8/8/8/8/8/8/4K3 b - - 5 1\"]") !=
                                      std::string_view::npos));
            CHECK_ROW(row.name, CHECK(text.find(Repeated("x", 80)) != std::string_view::npos));
            CHECK_ROW(row.name, CHECK_EQ(tooLong.count, 0u));
        } else {
            CHECK_ROW(row.name, CHECK(text.find(" b - - ") == std::string_view::npos));
            CHECK_ROW(row.name, CHECK_EQ(tooLong.count, 1u));
            CHECK_ROW(row.name, CHECK_EQ(tooLong.firstLines[0], 2u));
        }
        // In every unbounded row, the short white-to-move board after the long line is still
        // converted, so the run went on past it.
        CHECK_ROW(row.name, CHECK(text.find("[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]") !=
                                  std::string_view::npos));
    }
}
