// Kestrov — fuzzing the converter rules with arbitrary bytes.
//
// The bytes are split into lines the way a conversion run splits a file (CR LF,
// a lone LF or a lone CR; a last line without a terminator still counts), go
// through the rules line by line, and the output is checked for what must hold
// whatever the input: every output line ends in CR LF and holds no other CR or
// LF; the output is a sequence of copied or rewritten tag lines and whole
// records; each FEN tag holds a line of the input; all of it in input order.

#include "converter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

std::vector<std::string_view> SplitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            lines.push_back(bytes);
            break;
        }
        lines.push_back(bytes.substr(0, end));
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes.remove_prefix(end + (crLf ? 2 : 1));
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = SplitLines(bytes);

    ConverterValues values;
    ResetConverter(values);
    std::string_view marker;
    for (const std::string_view line : lines) {
        const std::size_t before = values.pgnText.size();
        ApplyRules(values, line);
        Check(values.pgnText.size() >= before, "the output shrank");
        CheckAppended(line, std::string_view(values.pgnText).substr(before), marker);
        Check(values.state == Initial || values.state == ExpectPosition ||
                  values.state == PositionWritten,
              "a state that may not last between lines", line);
        Check(std::find(std::begin(Markers), std::end(Markers), values.sideMarker) !=
                  std::end(Markers),
              "a side marker other than the three", values.sideMarker);
    }
    CheckOutput(values.pgnText, lines);
    return 0;
}
