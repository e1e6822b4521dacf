// Kestrov — the converter rules.

#include "converter.h"

namespace Kestrov {

namespace {

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view WhiteMarker = " w";
constexpr std::string_view BlackMarker = " b";

bool Contains(std::string_view line, std::string_view text) {
    return line.find(text) != std::string_view::npos;
}

bool Contains(std::string_view line, char c) {
    return line.find(c) != std::string_view::npos;
}

// Appends the line and CR LF, with every "Ask" turned into "Event", left to right.
void AppendAskAsEvent(OutputText& out, std::string_view line) {
    constexpr std::string_view Ask = "Ask";
    for (std::size_t at = line.find(Ask); at != std::string_view::npos; at = line.find(Ask)) {
        out.append(line.substr(0, at));
        out.append("Event");
        line.remove_prefix(at + Ask.size());
    }
    out.append(line);
    out.append(CrLf);
}

// The side text depends on whether the written FEN tag holds " w" anywhere.
// Its fixed parts ("[FEN \"", "\"]", "*", CR LF) never do, and no seam
// between them, the line and the marker (which starts with a blank and ends
// in a letter) can form one that neither holds.
bool FenTagHoldsWhiteMark(std::string_view line, std::string_view marker) {
    return marker == WhiteMarker || Contains(line, WhiteMarker);
}

// Appends the White tag, the FEN tag and the result; the fixed texts around
// the line are joined in advance.
void AppendRecord(ConverterValues& values, std::string_view line) {
    const bool white = FenTagHoldsWhiteMark(line, values.sideMarker);
    OutputText& out = values.pgnText;
    out.append(white ? "[White \"White to move\"]\r\n[FEN \""
                     : "[White \"Black to move\"]\r\n[FEN \"");
    out.append(line);
    out.append(values.sideMarker);
    out.append("\"]\r\n*\r\n");
}

} // namespace

void ResetConverter(ConverterValues& values) {
    values.state = Initial;
    values.sideMarker = {};
    values.askSeen = false;
    values.pgnText.clear();
}

void ApplyRules(ConverterValues& values, std::string_view line) {
    if (line.empty())
        return;

    // Only tag names begin with "[": any other line can only be a position,
    // and once a record is written a position waits for the next tag line.
    const bool tagLine = line.front() == '[';
    if (!tagLine && values.state == PositionWritten)
        return;

    // Classify the line. An Event tag line outranks an Ask tag line, which
    // outranks a position, so "/" is looked for only in other lines; "]" and
    // ";" only matter before the first tag line: once a position is
    // expected, any line with "/" is taken.
    bool hasSlash = false;
    if (tagLine && line.starts_with("[Ask")) {
        values.state = AskTag;
    } else if (tagLine && line.starts_with("[Event")) {
        values.state = EventTag;
    } else {
        hasSlash = Contains(line, '/');
        if (hasSlash && values.state == Initial && !Contains(line, ']') && !Contains(line, ';'))
            values.state = ExpectPosition;
        // Marker lines only choose the side of the next position; they are not copied.
        if (tagLine && line.starts_with("[White"))
            values.sideMarker = WhiteMarker;
        else if (tagLine && line.starts_with("[Black"))
            values.sideMarker = BlackMarker;
    }

    switch (values.state) {
    case ExpectPosition:
        if (hasSlash) {
            AppendRecord(values, line);
            values.sideMarker = {};
            values.state = PositionWritten;
        }
        break;
    case AskTag:
        AppendAskAsEvent(values.pgnText, line);
        values.askSeen = true;
        values.state = ExpectPosition;
        break;
    case EventTag:
        // After an Ask tag line the file's own Event tags are dropped.
        if (!values.askSeen) {
            values.pgnText.append(line);
            values.pgnText.append(CrLf);
        }
        values.state = ExpectPosition;
        break;
    default:
        break;
    }
}

} // namespace Kestrov
