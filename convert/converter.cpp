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

// Passes the line on, piece by piece, with every "Ask" turned into "Event",
// left to right: to the output text, or to a string.
template <typename Emit> void AskAsEventPieces(std::string_view line, Emit&& emit) {
    constexpr std::string_view Ask = "Ask";
    for (std::size_t at = line.find(Ask); at != std::string_view::npos; at = line.find(Ask)) {
        emit(line.substr(0, at));
        emit(std::string_view("Event"));
        line.remove_prefix(at + Ask.size());
    }
    emit(line);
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
        out.Append("?");
        return;
    }
    while (!value.empty()) {
        std::size_t plain = 0;
        while (plain < value.size() && value[plain] != '"' && value[plain] != '\\' &&
               static_cast<unsigned char>(value[plain]) >= 0x20 && value[plain] != 0x7f)
            ++plain;
        out.Append(value.substr(0, plain));
        if (plain == value.size())
            break;
        const char special = value[plain];
        if (special == '"')
            out.Append("\\\"");
        else if (special == '\\')
            out.Append("\\\\");
        else
            out.Append(" ");
        value.remove_prefix(plain + 1);
    }
}

// Appends a standard record, or counts the position line when its first
// field is not a board. The fields come from the line's start (all of a line
// held whole, its first bytes of a long one). The side is the line's own when
// it has a side field, else the one the original format's White tag would
// state, `whiteMark` telling whether its FEN tag would hold " w".
void AppendStandardRecord(ConverterValues& values, std::string_view line, bool whiteMark) {
    FenFields fen;
    if (!fen.Read(line, whiteMark)) {
        ++values.positionsLeftOut;
        return;
    }
    OutputText& out = values.pgnText;
    out.Append("[Event \"");
    AppendTagValue(out, values.eventValue);
    out.Append("\"]\r\n[Site \"?\"]\r\n[Date \"????.??.??\"]\r\n[Round \"?\"]\r\n");
    out.Append(fen.WhiteToMove() ? "[White \"White to move\"]\r\n"
                                 : "[White \"Black to move\"]\r\n");
    out.Append("[Black \"?\"]\r\n[Result \"*\"]\r\n[SetUp \"1\"]\r\n[FEN \"");
    out.Append(fen.Text());
    out.Append("\"]\r\n\r\n*\r\n\r\n");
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

    const bool white = values.sideMarker == WhiteMarker || marks.WhiteMark();
    if (values.format == OutputFormat::Standard) {
        AppendStandardRecord(values, head, white);
    } else {
        // The White tag, the FEN tag and the result; the fixed texts around
        // the line are joined in advance.
        OutputText& out = values.pgnText;
        out.Append(white ? "[White \"White to move\"]\r\n[FEN \""
                         : "[White \"Black to move\"]\r\n[FEN \"");
        writeLine(out);
        out.Append(values.sideMarker);
        out.Append("\"]\r\n*\r\n");
    }
    values.sideMarker = {};
    values.eventValue.clear();
    values.state = ClassifierState::PositionWritten;
}

} // namespace

void ResetConverter(ConverterValues& values) {
    values.state = ClassifierState::Initial;
    values.sideMarker = {};
    values.askSeen = false;
    values.pgnText.Clear();
    values.eventValue.clear();
    values.positionsLeftOut = 0;
}

// Only tag names begin with "[": any other line can only be a position, and
// once a record is written a position waits for the next tag line. An Event
// tag line outranks an Ask tag line, which outranks a position.
LineStart StartLine(const ConverterValues& values, std::string_view head) {
    if (head.empty())
        return LineStart::Ignored;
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

// The standard format keeps the Event value for the record that follows, from
// `head`: the whole line, or the first bytes of a long one.
void EndTagLine(ConverterValues& values, LineStart start, std::string_view head) {
    if (CopiesTagLine(values, start)) {
        values.pgnText.Append(CrLf);
    } else if (values.format == OutputFormat::Standard && start == LineStart::AskTag) {
        std::string rewritten;
        AskAsEventPieces(head, [&rewritten](std::string_view piece) { rewritten += piece; });
        KeepEventValue(values.eventValue, rewritten);
    } else if (values.format == OutputFormat::Standard && !values.askSeen) {
        KeepEventValue(values.eventValue, head);
    }
    if (start == LineStart::AskTag)
        values.askSeen = true;
    values.state = ClassifierState::ExpectPosition;
}

bool MayBeRecord(const ConverterValues& values) {
    return values.state == ClassifierState::Initial ||
           values.state == ClassifierState::ExpectPosition;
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
        if (CopiesTagLine(values, start))
            AskAsEventPieces(line,
                             [&values](std::string_view piece) { values.pgnText.Append(piece); });
        EndTagLine(values, start, line);
        return;
    case LineStart::EventTag:
        if (CopiesTagLine(values, start))
            values.pgnText.Append(line);
        EndTagLine(values, start, line);
        return;
    case LineStart::Other:
        ApplyOther(values, line, MarksOfLine{line}, [line](OutputText& out) { out.Append(line); });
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
            out.Append("Event");
            piece.remove_prefix(rest.size());
        } else {
            out.Append(waiting_);
        }
        waiting_.clear();
    }
    for (std::size_t at = piece.find(Ask); at != std::string_view::npos; at = piece.find(Ask)) {
        out.Append(piece.substr(0, at));
        out.Append("Event");
        piece.remove_prefix(at + Ask.size());
    }
    const std::size_t keep = piece.ends_with("As") ? 2 : piece.ends_with('A') ? 1 : 0;
    out.Append(piece.substr(0, piece.size() - keep));
    waiting_ = piece.substr(piece.size() - keep);
}

void AskAsEvent::Finish(OutputText& out) {
    out.Append(waiting_);
    waiting_.clear();
}

} // namespace Kestrov
