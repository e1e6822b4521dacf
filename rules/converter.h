// Kestrov — the converter rules: position-file lines in, PGN text out.
//
// The rules work on bytes: they never decode text, so any 8-bit content
// passes through unchanged. They do no input or output of their own and
// cannot fail; the text they write goes to an OutputText.
//
// Two output formats:
//  - Original: the Event lines as they are read, then per record a White tag
//    for the side to move, a FEN tag with the position line as it is and "*".
//    Only the first position line after each Event or Ask line is a record.
//  - Standard: every line whose first field is a board is a game, written as
//    PGN readers open it (standard_format.h).

#pragma once

#include "left_out.h"
#include "output_text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Kestrov {

// Where the line classifier stands between two lines. (What one line is, an
// Ask or Event tag line among others, is LineStart below.) Only the names
// count: the rules compare states and never use their numbers.
enum class ClassifierState : std::int16_t {
    ExpectPosition = 0,  // a tag line was handled; the next line with "/" is the position
    Initial = 5,         // no tag line and no position yet
    PositionWritten = 7, // a record was written; positions wait for the next tag line
};

// What a run writes for each record.
enum class OutputFormat {
    Original, // the format stored files and other programs rely on
    Standard, // PGN as the standard has it, for other PGN readers
};

// The values one conversion run keeps between lines.
struct ConverterValues {
    explicit ConverterValues(OutputSink* sink = nullptr,
                             std::size_t blockSize = OutputText::DefaultBlock,
                             OutputFormat chosen = OutputFormat::Original,
                             std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : pgnText(sink, blockSize, memory), format(chosen) {}

    ClassifierState state = ClassifierState::Initial;
    std::string_view sideMarker; // "", " w" or " b": appended to the next position
    bool askSeen = false;        // an Ask tag line was met; never cleared within a file
    OutputText pgnText;          // the output so far

    OutputFormat format;          // chosen for the run; a reset keeps it
    std::string eventValue;       // Standard: the games' Event as read; empty: none
    std::uint64_t lineNumber = 0; // the lines met so far, the current one included
    LeftOutLines leftOut;         // Standard: position lines that held no board
};

// Starts a new file: every value but the format back to its start value.
void ResetConverter(ConverterValues& values);

// Applies the rules to one line, given without its terminator.
void ApplyRules(ConverterValues& values, std::string_view line);

// The same rules in steps, for a line too long to be held whole; the result
// is byte for byte that of ApplyRules on the whole line. (The standard format
// reads no more than a line's first LongLineHead bytes in either case.) The
// caller counts the line in `lineNumber` when it begins.
//
// StartLine looks at the line's first bytes (at least as many as "[Event"
// has). An Ask or Event tag line is known from them: its bytes, as they
// come, are copied when CopiesTagLine says so (an Ask line's through
// AskAsEvent), and EndTagLine ends it. Any other line (in the standard
// format, every line) is known only at its end: its marks are gathered as
// its bytes come, and EndOtherLine decides, given the line's first bytes,
// calling writeLine to copy the line's bytes when it is written as a record.
inline constexpr std::size_t LongLineHead = 4096;
enum class LineStart { Ignored, AskTag, EventTag, Other };

struct LineMarks {
    bool slash = false;          // holds "/"
    bool closingBracket = false; // holds "]"
    bool semicolon = false;      // holds ";"
    bool whiteMark = false;      // holds " w"

    // Adds the marks of the line's next bytes.
    void Add(std::string_view bytes);

  private:
    bool endsInBlank_ = false; // a " w" may span two pieces
};

LineStart StartLine(const ConverterValues& values, std::string_view head);
bool CopiesTagLine(const ConverterValues& values, LineStart start);
void EndTagLine(ConverterValues& values, LineStart start);
// Whether a line that is not a tag line could be written as a record, so
// that its bytes must be kept until its end.
bool MayBeRecord(const ConverterValues& values);
void EndOtherLine(ConverterValues& values, std::string_view head, const LineMarks& marks,
                  const std::function<void(OutputText&)>& writeLine);

// Copies text with every "Ask" turned into "Event", left to right, when the
// text comes in pieces: an "A" or "As" at the end of a piece waits for the next.
class AskAsEvent {
  public:
    void Append(OutputText& out, std::string_view piece);
    void Finish(OutputText& out); // the line's end: what waited is copied as it is

  private:
    std::string waiting_;
};

} // namespace Kestrov
