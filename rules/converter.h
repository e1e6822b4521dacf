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

#include "ask_as_event.h"
#include "converter_values.h"

#include <functional>
#include <string_view>

namespace Kestrov {

// Starts a new file: every value but the format back to its start value.
void ResetConverter(ConverterValues& values);

// Applies the rules to one line, given without its terminator.
void ApplyRules(ConverterValues& values, std::string_view line);

// The same rules in steps, for a line too long to be held whole; the result
// is byte for byte that of ApplyRules on the whole line. The caller counts
// the line in `lineNumber` when it begins. The standard format needs every
// line whole (NeedsWholeLine): the caller gathers it and hands it over as the
// head of EndOtherLine, or calls LeaveOutLongLine when it cannot.
//
// StartLine looks at the line's first bytes (at least as many as "[Event"
// has). An Ask or Event tag line is known from them: its bytes, as they
// come, are copied when CopiesTagLine says so (an Ask line's through
// AskAsEvent), and EndTagLine ends it. Any other line (in the standard
// format, every line) is known only at its end: its marks are gathered as
// its bytes come, and EndOtherLine decides, given the line's first bytes,
// calling writeLine to copy the line's bytes when it is written as a record.
inline constexpr std::size_t LongLineHead = 4096;
bool NeedsWholeLine(const ConverterValues& values);
void LeaveOutLongLine(ConverterValues& values);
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

} // namespace Kestrov
