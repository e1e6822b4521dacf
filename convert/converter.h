// Kestrov — the converter rules: position-file lines in, PGN text out.
//
// The rules work on bytes: they never decode text, so any 8-bit content
// passes through unchanged. They do no input or output of their own and
// cannot fail; the text they write goes to an OutputText.
//
// Which lines become records, and which Event line belongs to a record, is
// the same in both output formats; only what is written differs:
//  - Original: the Event lines as they are read, then per record a White tag
//    for the side to move, a FEN tag with the position line as it is and "*".
//  - Standard: per record the Seven Tag Roster, SetUp and a FEN tag with all
//    six fields, a blank line, "*" and a blank line, which PGN readers open as
//    a game. The Event comes from the record's Event line; a record's Event
//    line with no position after it writes nothing. A position line whose
//    first field is not a board writes nothing either and is counted.

#pragma once

#include "output_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Kestrov {

// Where the line classifier stands. The numbers are the values `state` holds.
enum State : std::int16_t {
    ExpectPosition = 0,  // a tag line was handled; the next line with "/" is the position
    AskTag = 1,          // only while one line is handled
    EventTag = 2,        // only while one line is handled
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
                             OutputFormat chosen = OutputFormat::Original)
        : pgnText(sink, blockSize), format(chosen) {}

    std::int16_t state = Initial;
    std::string_view sideMarker; // "", " w" or " b": appended to the next position
    bool askSeen = false;        // an Ask tag line was met; never cleared within a file
    OutputText pgnText;          // the output so far

    OutputFormat format;                // chosen for the run; a reset keeps it
    std::string eventValue;             // Standard: the next record's Event as read; empty: "?"
    std::uint64_t positionsLeftOut = 0; // Standard: position lines that held no board
};

// Starts a new file: every value but the format back to its start value.
void ResetConverter(ConverterValues& values);

// Applies the rules to one line, given without its terminator.
void ApplyRules(ConverterValues& values, std::string_view line);

} // namespace Kestrov
