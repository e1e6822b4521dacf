// Kestrov — fuzzing the converter rules, the block reader and the output blocks.
//
// The bytes are split into lines the way a conversion run splits a file (CR LF,
// a lone LF or a lone CR; a last line without a terminator still counts), go
// through the rules line by line, and the output is checked for what must hold
// whatever the input: every output line ends in CR LF and holds no other CR or
// LF; the output is a sequence of copied or rewritten tag lines and whole
// records; each FEN tag holds a line of the input; all of it in input order.
//
// The same bytes then go through the LineReader, read in pieces of random
// sizes into blocks of a random size, so that lines, CR LF pairs and tag lines
// are cut at every kind of place: it must give the same lines, count every
// byte, and the rules fed from it into small output blocks passed to a sink
// must write the same text; so must lines longer than a small limit, passed
// through the rules in steps. A sink that fails must keep its failure. The sizes
// come from a hash of the input, so a finding replays exactly.

#include "converter.h"
#include "line_reader.h"
#include "long_line.h"
#include "output_text.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        const std::uint64_t before = values.pgnText.size();
        ApplyRules(values, line);
        Check(values.pgnText.size() >= before, "the output shrank");
        Check(values.pgnText.size() == values.pgnText.Pending().size(),
              "the size is not the length of the text kept in memory");
        CheckAppended(line, values.pgnText.Pending().substr(static_cast<std::size_t>(before)),
                      marker);
        Check(values.state == Initial || values.state == ExpectPosition ||
                  values.state == PositionWritten,
              "a state that may not last between lines", line);
        Check(std::find(std::begin(Markers), std::end(Markers), values.sideMarker) !=
                  std::end(Markers),
              "a side marker other than the three", values.sideMarker);
    }
    CheckOutput(values.pgnText.Pending(), lines);
    std::string text(values.pgnText.Pending());

    // A reset leaves nothing of the run behind: the same lines write the same text.
    ResetConverter(values);
    Check(values.pgnText.size() == 0, "a reset kept some output");
    for (const std::string_view line : lines)
        ApplyRules(values, line);
    Check(values.pgnText.Pending() == text, "a second run after a reset wrote another text");
    return text;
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

    SystemError Write(std::string_view bytes) override {
        Check(!failed_, "a write after the sink had failed", bytes);
        if (++writes_ == failAt_) {
            failed_ = true;
            return {ENOSPC, std::strerror(ENOSPC)};
        }
        received_.append(bytes);
        return {};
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
                      std::string_view expected, Random& random) {
    const std::size_t inputBlock = random.Size(bytes.size() + 1);
    PieceSource source(bytes, random, random.Size(bytes.size()));
    LineReader reader(source, inputBlock);
    const std::size_t outputBlock = random.Size(64);
    StringSink sink;
    ConverterValues values(&sink, outputBlock);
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
        Check(!error.failed(), "the reader failed on a source that does not", error.description);
    }
    Check(next == input.size(), "the reader lost lines at the end");
    Check(reader.Consumed() == static_cast<std::int64_t>(bytes.size()),
          "Consumed() at the end is not the input's size");

    Check(values.pgnText.size() == expected.size(), "the size is not every byte appended");
    Check(sink.Received() + std::string(values.pgnText.Pending()) == expected,
          "the blocks passed on and the pending text are not the whole text", sink.Received());
    Check(!values.pgnText.Flush().failed() && values.pgnText.Pending().empty(),
          "a flush left text behind");
    Check(sink.Received() == expected, "the flushed text is not the whole text", sink.Received());
}

// The bytes through the LineReader with a small limit on the lines it holds:
// longer lines go through the rules in steps, kept in a little memory and a
// scratch file, and must write the same text as whole lines.
void CheckLongLines(std::string_view bytes, std::string_view expected, Random& random) {
    const std::size_t inputBlock = random.Size(bytes.size() + 1);
    PieceSource source(bytes, random, random.Size(bytes.size()));
    LineReader reader(source, inputBlock);
    ConverterValues values;
    ResetConverter(values);
    LongLines longLines(values, "scratch-beside", random.Between(0, 32));
    reader.SetLongLineSink(&longLines, random.Between(6, 64));
    for (bool ended = false; !ended;) {
        const SystemError error =
            reader.ReadBlock([&](std::string_view line) { ApplyRules(values, line); }, ended);
        Check(!error.failed(), "long lines failed on a source that does not", error.description);
    }
    Check(values.pgnText.Pending() == expected, "long lines in steps wrote another text",
          values.pgnText.Pending());
}

// A sink that fails on one of its first writes: the failure is kept and
// returned by every later flush, nothing more is written, and what was
// written is the start of the text.
void CheckFailingSink(const std::vector<std::string_view>& lines, std::string_view expected,
                      Random& random) {
    StringSink sink(random.Between(1, 4));
    ConverterValues values(&sink, random.Size(64));
    ResetConverter(values);
    for (const std::string_view line : lines)
        ApplyRules(values, line);
    const SystemError first = values.pgnText.Flush();
    const SystemError second = values.pgnText.Flush();
    Check(first.failed() == sink.Failed() && second.code == first.code &&
              values.pgnText.Error().code == first.code,
          "a failure of the sink was lost or made up");
    Check(expected.starts_with(sink.Received()),
          "the sink was given something other than the start of the text", sink.Received());
    Check(sink.Failed() || sink.Received() == expected, "a sink that never failed lost text");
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
    Random random(bytes);
    CheckBlockReader(bytes, input, text, random);
    CheckLongLines(bytes, text, random);
    CheckFailingSink(lines, text, random);
    return 0;
}
