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

// What ApplyRules needs to know of a line it holds whole, found only when asked.
struct MarksOfLine {
    std::string_view line;
    bool Slash() const { return Contains(line, '/'); }
    bool BracketOrSemicolon() const { return Contains(line, ']') || Contains(line, ';'); }
    bool WhiteMark() const { return Contains(line, WhiteMarker); }
};

struct GatheredMarks {
    const LineMarks& marks;
    bool Slash() const { return marks.slash; }
    bool BracketOrSemicolon() const { return marks.closingBracket || marks.semicolon; }
    bool WhiteMark() const { return marks.whiteMark; }
};

// A line that is neither an Ask nor an Event tag line. Marker lines only
// choose the side of the next position; they are not copied. "]" and ";"
// only matter before the first tag line: once a position is expected, any
// line with "/" is taken. The side text depends on whether the written FEN
// tag holds " w" anywhere. Its fixed parts ("[FEN \"", "\"]", "*", CR LF)
// never do, and no seam between them, the line and the marker (which starts
// with a blank and ends in a letter) can form one that neither holds.
template <typename Marks, typename WriteLine>
void ApplyOther(ConverterValues& values, std::string_view head, const Marks& marks,
                WriteLine&& writeLine) {
    const bool tagLine = head.front() == '[';
    const bool hasSlash = marks.Slash();
    if (hasSlash && values.state == Initial && !marks.BracketOrSemicolon())
        values.state = ExpectPosition;
    if (tagLine && head.starts_with("[White"))
        values.sideMarker = WhiteMarker;
    else if (tagLine && head.starts_with("[Black"))
        values.sideMarker = BlackMarker;
    if (values.state != ExpectPosition || !hasSlash)
        return;

    // The White tag, the FEN tag and the result; the fixed texts around the
    // line are joined in advance.
    const bool white = values.sideMarker == WhiteMarker || marks.WhiteMark();
    OutputText& out = values.pgnText;
    out.append(white ? "[White \"White to move\"]\r\n[FEN \""
                     : "[White \"Black to move\"]\r\n[FEN \"");
    writeLine(out);
    out.append(values.sideMarker);
    out.append("\"]\r\n*\r\n");
    values.sideMarker = {};
    values.state = PositionWritten;
}

} // namespace

void ResetConverter(ConverterValues& values) {
    values.state = Initial;
    values.sideMarker = {};
    values.askSeen = false;
    values.pgnText.clear();
}

// Only tag names begin with "[": any other line can only be a position, and
// once a record is written a position waits for the next tag line. An Event
// tag line outranks an Ask tag line, which outranks a position.
LineStart StartLine(const ConverterValues& values, std::string_view head) {
    if (head.empty())
        return LineStart::Ignored;
    const bool tagLine = head.front() == '[';
    if (!tagLine && values.state == PositionWritten)
        return LineStart::Ignored;
    if (tagLine && head.starts_with("[Ask"))
        return LineStart::AskTag;
    if (tagLine && head.starts_with("[Event"))
        return LineStart::EventTag;
    return LineStart::Other;
}

// After an Ask tag line the file's own Event tags are dropped.
bool CopiesTagLine(const ConverterValues& values, LineStart start) {
    return start == LineStart::AskTag || (start == LineStart::EventTag && !values.askSeen);
}

void EndTagLine(ConverterValues& values, LineStart start) {
    if (CopiesTagLine(values, start))
        values.pgnText.append(CrLf);
    if (start == LineStart::AskTag)
        values.askSeen = true;
    values.state = ExpectPosition;
}

bool MayBeRecord(const ConverterValues& values) {
    return values.state == Initial || values.state == ExpectPosition;
}

void EndOtherLine(ConverterValues& values, std::string_view head, const LineMarks& marks,
                  const std::function<void(OutputText&)>& writeLine) {
    ApplyOther(values, head, GatheredMarks{marks}, writeLine);
}

void ApplyRules(ConverterValues& values, std::string_view line) {
    const LineStart start = StartLine(values, line);
    switch (start) {
    case LineStart::Ignored:
        return;
    case LineStart::AskTag:
        AppendAskAsEvent(values.pgnText, line);
        values.askSeen = true;
        values.state = ExpectPosition;
        return;
    case LineStart::EventTag:
        if (CopiesTagLine(values, start)) {
            values.pgnText.append(line);
            values.pgnText.append(CrLf);
        }
        values.state = ExpectPosition;
        return;
    case LineStart::Other:
        ApplyOther(values, line, MarksOfLine{line}, [line](OutputText& out) { out.append(line); });
        return;
    }
}

void LineMarks::Add(std::string_view bytes) {
    if (bytes.empty())
        return;
    slash = slash || Contains(bytes, '/');
    closingBracket = closingBracket || Contains(bytes, ']');
    semicolon = semicolon || Contains(bytes, ';');
    whiteMark = whiteMark || (endsInBlank_ && bytes.front() == 'w') || Contains(bytes, WhiteMarker);
    endsInBlank_ = bytes.back() == ' ';
}

void AskAsEvent::Append(OutputText& out, std::string_view piece) {
    constexpr std::string_view Ask = "Ask";
    // What waits is "A" or "As": an "Ask" only if this piece ends it.
    if (!waiting_.empty()) {
        const std::string_view rest = Ask.substr(waiting_.size());
        if (piece.size() < rest.size() && rest.starts_with(piece)) {
            waiting_ += piece;
            return;
        }
        if (piece.starts_with(rest)) {
            out.append("Event");
            piece.remove_prefix(rest.size());
        } else {
            out.append(waiting_);
        }
        waiting_.clear();
    }
    for (std::size_t at = piece.find(Ask); at != std::string_view::npos; at = piece.find(Ask)) {
        out.append(piece.substr(0, at));
        out.append("Event");
        piece.remove_prefix(at + Ask.size());
    }
    const std::size_t keep = piece.ends_with("As") ? 2 : piece.ends_with('A') ? 1 : 0;
    out.append(piece.substr(0, piece.size() - keep));
    waiting_ = piece.substr(piece.size() - keep);
}

void AskAsEvent::Finish(OutputText& out) {
    out.append(waiting_);
    waiting_.clear();
}

} // namespace Kestrov
