// Kestrov — the converter rules: position-file lines in, PGN text out.
//
// The rules work on bytes: they never decode text, so any 8-bit content
// passes through unchanged. They do no input or output of their own and
// cannot fail; the text they write goes to an OutputText.

#pragma once

#include "output_text.h"

#include <cstdint>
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

// The values one conversion run keeps between lines.
struct ConverterValues {
    explicit ConverterValues(OutputSink* sink = nullptr,
                             std::size_t blockSize = OutputText::DefaultBlock)
        : pgnText(sink, blockSize) {}

    std::int16_t state = Initial;
    std::string_view sideMarker; // "", " w" or " b": appended to the next position
    bool askSeen = false;        // an Ask tag line was met; never cleared within a file
    OutputText pgnText;          // the output so far
};

// Starts a new file: every value back to its start value.
void ResetConverter(ConverterValues& values);

// Applies the rules to one line, given without its terminator.
void ApplyRules(ConverterValues& values, std::string_view line);

} // namespace Kestrov
