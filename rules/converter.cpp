// Kestrov — the converter rules.

#include "converter.h"
#include "byte_search.h"
#include "standard_format.h"

namespace Kestrov {

namespace {

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view WhiteMarker = " w";
constexpr std::string_view BlackMarker = " b";

bool HoldsWhiteMarker(std::string_view text) {
    return HoldsPair<WhiteMarker[0], WhiteMarker[1]>(text);
}

// What ApplyRules needs to know of a line it holds whole, found only when asked.
struct MarksOfLine {
    std::string_view line;
    bool Slash() const { return HoldsAny<'/'>(line); }
    bool BracketOrSemicolon() const { return HoldsAny<']', ';'>(line); }
    bool WhiteMark() const { return HoldsWhiteMarker(line); }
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
// `head` is the whole line, or the first bytes of a long one.
template <typename Marks, typename WriteLine>
void ApplyOther(ConverterValues& values, std::string_view head, const Marks& marks,
                WriteLine&& writeLine) {
    const bool tagLine = head.front() == '[';
    const bool hasSlash = marks.Slash();
    if (hasSlash && values.state == ClassifierState::Initial && !marks.BracketOrSemicolon())
        values.state = ClassifierState::ExpectPosition;
    if (tagLine && head.starts_with("[White"))
        values.sideMarker = WhiteMarker;
    else if (tagLine && head.starts_with("[Black"))
        values.sideMarker = BlackMarker;
    if (values.state != ClassifierState::ExpectPosition || !hasSlash)
        return;

    // The White tag, the FEN tag and the result; the fixed texts around the
    // line are joined in advance.
    const bool white = values.sideMarker == WhiteMarker || marks.WhiteMark();
    OutputText& out = values.pgnText;
    out.Append(white ? "[White \"White to move\"]\r\n[FEN \""
                     : "[White \"Black to move\"]\r\n[FEN \"");
    writeLine(out);
    out.Append(values.sideMarker);
    out.Append("\"]\r\n*\r\n");
    values.sideMarker = {};
    values.state = ClassifierState::PositionWritten;
}

} // namespace

void ResetConverter(ConverterValues& values) {
    values.state = ClassifierState::Initial;
    values.sideMarker = {};
    values.askSeen = false;
    values.pgnText.Clear();
    values.lineNumber = 0;
    values.eventValue.clear();
    values.carriedTags.clear();
    values.header = 0;
    values.positionSinceTag = values.whiteLine = values.blackLine = false;
    values.whitePlayer.clear();
    values.blackPlayer.clear();
    values.leftOut = {};
    values.warned = {};
}

// Only tag names begin with "[": any other line can only be a position, and
// once a record is written a position waits for the next tag line. An Event
// tag line outranks an Ask tag line, which outranks a position.
LineStart StartLine(const ConverterValues& values, std::string_view head) {
    if (head.empty())
        return LineStart::Ignored;
    if (values.format == OutputFormat::Standard)
        return LineStart::Other; // read from its first bytes at its end
    const bool tagLine = head.front() == '[';
    if (!tagLine && values.state == ClassifierState::PositionWritten)
        return LineStart::Ignored;
    if (tagLine && head.starts_with("[Ask"))
        return LineStart::AskTag;
    if (tagLine && head.starts_with("[Event"))
        return LineStart::EventTag;
    return LineStart::Other;
}

// The original format copies Ask lines (as Event lines) and Event lines as
// they are read; after an Ask tag line the file's own Event tags are dropped.
bool CopiesTagLine(const ConverterValues& values, LineStart start) {
    return values.format == OutputFormat::Original &&
           (start == LineStart::AskTag || (start == LineStart::EventTag && !values.askSeen));
}

void EndTagLine(ConverterValues& values, LineStart start) {
    if (CopiesTagLine(values, start))
        values.pgnText.Append(CrLf);
    if (start == LineStart::AskTag)
        values.askSeen = true;
    values.state = ClassifierState::ExpectPosition;
}

bool NeedsWholeLine(const ConverterValues& values) {
    return values.format == OutputFormat::Standard;
}

void LeaveOutLongLine(ConverterValues& values) {
    values.leftOut.AddTooLong(values.lineNumber);
    values.sideMarker = {};
    values.whiteLine = values.blackLine = false;
}

// The standard format gathers its lines whole itself (NeedsWholeLine).
bool MayBeRecord(const ConverterValues& values) {
    return values.format == OutputFormat::Original &&
           (values.state == ClassifierState::Initial ||
            values.state == ClassifierState::ExpectPosition);
}

void EndOtherLine(ConverterValues& values, std::string_view head, const LineMarks& marks,
                  const std::function<void(OutputText&)>& writeLine) {
    if (values.format == OutputFormat::Standard)
        ApplyStandardLine(values, head);
    else
        ApplyOther(values, head, GatheredMarks{marks}, writeLine);
}

void ApplyRules(ConverterValues& values, std::string_view line) {
    ++values.lineNumber;
    if (values.format == OutputFormat::Standard) {
        ApplyStandardLine(values, line);
        return;
    }
    const LineStart start = StartLine(values, line);
    switch (start) {
    case LineStart::Ignored:
        return;
    case LineStart::AskTag:
        if (CopiesTagLine(values, start))
            AskAsEventPieces(line,
                             [&values](std::string_view piece) { values.pgnText.Append(piece); });
        EndTagLine(values, start);
        return;
    case LineStart::EventTag:
        if (CopiesTagLine(values, start))
            values.pgnText.Append(line);
        EndTagLine(values, start);
        return;
    case LineStart::Other:
        ApplyOther(values, line, MarksOfLine{line}, [line](OutputText& out) { out.Append(line); });
        return;
    }
}

void LineMarks::Add(std::string_view bytes) {
    if (bytes.empty())
        return;
    slash = slash || HoldsAny<'/'>(bytes);
    closingBracket = closingBracket || HoldsAny<']'>(bytes);
    semicolon = semicolon || HoldsAny<';'>(bytes);
    whiteMark = whiteMark || (endsInBlank_ && bytes.front() == 'w') || HoldsWhiteMarker(bytes);
    endsInBlank_ = bytes.back() == ' ';
}

} // namespace Kestrov
