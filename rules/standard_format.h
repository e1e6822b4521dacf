// Kestrov — the standard output format: which lines become games, and what
// each game holds.
//
// Every line whose first field is a board becomes a game, in file order; a
// line that begins with "[" is a tag line and never a position. A game's
// Event is the value of the latest Event or Ask line before it (an Ask line
// read as an Event line), so twins under one Event share it; with none, the
// EPD operation
// "id" of its line gives it, and with neither it is "?". The side is the
// line's own field, else a White or Black line since the last position line,
// else White. EPD operations after the fields give the clocks ("hmvc",
// "fmvn"); every other one, and any other text after the fields, is kept in
// a comment before the result. A line whose first field holds a "/" but is
// no board is left out and counted with its fault and line number.
//
// Only a line's first LongLineHead bytes are read, so a line too long to be
// held whole gives the same game from its first bytes.

#pragma once

#include "converter.h"

#include <string_view>

namespace Kestrov {

// Applies the standard format's rules to one line (or its first bytes).
void ApplyStandardLine(ConverterValues& values, std::string_view line);

} // namespace Kestrov
