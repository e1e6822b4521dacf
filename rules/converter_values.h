// Kestrov — what the converter rules keep between the lines of a file.

#pragma once

#include "left_out.h"
#include "output_text.h"

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrov {

// Where the line classifier stands between two lines. (What one line is, an
// Ask or Event tag line among others, is LineStart in converter.h.)
enum class ClassifierState : std::int16_t {
    ExpectPosition,  // a tag line was handled; the next line with "/" is the position
    Initial,         // no tag line and no position yet
    PositionWritten, // a record was written; positions wait for the next tag line
};

// Where a carried tag stands among a game's tags: one of the Seven Tag
// Roster's, or among the others, which come in ASCII order with the game's
// own FEN, SetUp and Variant.
enum class TagPlace : std::uint8_t {
    Site,
    Date,
    Round,
    BeforeFen,
    BeforeSetUp,
    BeforeVariant,
    AfterVariant,
};

// A tag of the input that the standard format carries into the games after
// it; `header` numbers the group of tag lines it came in.
struct CarriedTag {
    std::string name;
    std::string value; // escaped
    std::uint64_t header = 0;
    TagPlace place = TagPlace::AfterVariant;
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
    std::uint64_t lineNumber = 0; // the lines met so far, the current one included

    // The standard format's (standard_format.h).
    std::string eventValue;               // the games' Event, escaped; empty: none
    std::vector<CarriedTag> carriedTags;  // by name, in ASCII order
    std::string spareValue;               // a dropped tag's value, its room kept
    std::uint64_t header = 0;             // tag lines after a position begin the next
    bool positionSinceTag = false;        // a position line since the last tag line
    bool whiteLine = false;               // a White tag line since the last position
    bool blackLine = false;               // a Black one
    std::string whitePlayer, blackPlayer; // their values, escaped
    LeftOutLines leftOut;                 // position lines that wrote no record
    WarnedLines warned;                   // lines written with a warning
    std::string head, comment, decoded;   // room for a line's work, kept for the next
};

} // namespace Kestrov
