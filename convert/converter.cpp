// Kestrov — the converter rules.

#include "converter.h"
#include "fen_fields.h"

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

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Appends the line with every "Ask" turned into "Event", left to right, to
// the output text or to a string.
template <typename Text> void AppendAskAsEvent(Text& out, std::string_view line) {
    constexpr std::string_view Ask = "Ask";
    for (std::size_t at = line.find(Ask); at != std::string_view::npos; at = line.find(Ask)) {
        out.append(line.substr(0, at));
        out.append("Event");
        line.remove_prefix(at + Ask.size());
    }
    out.append(line);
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

// Keeps the value of an Event tag line for the next record, when the tag's
// name is Event itself: a longer name such as EventDate is an Event line to
// the rules, but its value is no event. The value is what stands between the
// first and the last double quote, as it is; without quotes, the rest of the
// line less a closing "]".
void KeepEventValue(std::string& value, std::string_view line) {
    constexpr std::string_view Name = "[Event";
    std::string_view rest = line.substr(Name.size());
    if (!rest.empty() && !IsBlank(rest.front()) && rest.front() != '"' && rest.front() != ']')
        return;
    const auto trim = [&rest] {
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
        while (!rest.empty() && IsBlank(rest.back()))
            rest.remove_suffix(1);
    };
    trim();
    if (rest.ends_with(']'))
        rest.remove_suffix(1);
    trim();
    const std::size_t first = rest.find('"');
    const std::size_t last = rest.rfind('"');
    if (first != std::string_view::npos && last > first)
        rest = rest.substr(first + 1, last - first - 1);
    else if (first == 0) // an opening quote that is never closed
        rest.remove_prefix(1);
    value.assign(rest);
}

// Appends a tag value as PGN has it: a double quote or a backslash escaped
// with a backslash, a control character (which no tag value may hold) as a
// blank, and "?" for no value.
void AppendTagValue(OutputText& out, std::string_view value) {
    if (value.empty()) {
        out.append("?");
        return;
    }
    while (!value.empty()) {
        std::size_t plain = 0;
        while (plain < value.size() && value[plain] != '"' && value[plain] != '\\' &&
               static_cast<unsigned char>(value[plain]) >= 0x20 && value[plain] != 0x7f)
            ++plain;
        out.append(value.substr(0, plain));
        if (plain == value.size())
            break;
        const char special = value[plain];
        if (special == '"')
            out.append("\\\"");
        else if (special == '\\')
            out.append("\\\\");
        else
            out.append(" ");
        value.remove_prefix(plain + 1);
    }
}

// Appends a standard record, or counts the position line when its first
// field is not a board. The side is the line's own when it has a side field,
// else the one the original format's White tag would state.
void AppendStandardRecord(ConverterValues& values, std::string_view line) {
    FenFields fen;
    if (!fen.Read(line, FenTagHoldsWhiteMark(line, values.sideMarker))) {
        ++values.positionsLeftOut;
        return;
    }
    OutputText& out = values.pgnText;
    out.append("[Event \"");
    AppendTagValue(out, values.eventValue);
    out.append("\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n");
    out.append(fen.WhiteToMove() ? "[White \"White to move\"]\r\n"
                                 : "[White \"Black to move\"]\r\n");
    out.append("[Black \"?\"]\r\n[Result \"*\"]\r\n[SetUp \"1\"]\r\n[FEN \"");
    out.append(fen.Text());
    out.append("\"]\r\n\r\n*\r\n\r\n");
}

} // namespace

void ResetConverter(ConverterValues& values) {
    values.state = Initial;
    values.sideMarker = {};
    values.askSeen = false;
    values.pgnText.clear();
    values.eventValue.clear();
    values.positionsLeftOut = 0;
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

    // The original format writes an Event line when it is read; the standard
    // one keeps its value for the record that follows it.
    const bool standard = values.format == OutputFormat::Standard;
    switch (values.state) {
    case ExpectPosition:
        if (hasSlash) {
            if (standard)
                AppendStandardRecord(values, line);
            else
                AppendRecord(values, line);
            values.sideMarker = {};
            values.eventValue.clear();
            values.state = PositionWritten;
        }
        break;
    case AskTag:
        if (standard) {
            std::string rewritten;
            AppendAskAsEvent(rewritten, line);
            KeepEventValue(values.eventValue, rewritten);
        } else {
            AppendAskAsEvent(values.pgnText, line);
            values.pgnText.append(CrLf);
        }
        values.askSeen = true;
        values.state = ExpectPosition;
        break;
    case EventTag:
        // After an Ask tag line the file's own Event tags are dropped.
        if (!values.askSeen) {
            if (standard) {
                KeepEventValue(values.eventValue, line);
            } else {
                values.pgnText.append(line);
                values.pgnText.append(CrLf);
            }
        }
        values.state = ExpectPosition;
        break;
    default:
        break;
    }
}

} // namespace Kestrov
