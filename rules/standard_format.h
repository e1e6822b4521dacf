// Kestrov — the standard output format: which lines become games, and what
// each game holds.
//
// The text is read as UTF-8 when it is valid UTF-8, else line by line as
// Windows-1252 (text_encoding.h), and written as UTF-8; a byte-order mark at
// the start of the file is skipped.
//
// Every line whose first field is a board becomes a game, in file order; a
// line that begins with "[" is a tag line and never a position. A tag line is
// known by its whole name, and its value is read as PGN reads a string ("\""
// a double quote, "\\" a backslash). The game's Event is the value of the
// latest Event or Ask line before it (an Ask line read as an Event line), so
// twins under one Event share it; with none, the EPD operation "id" of its
// line gives it, and with neither it is "?". The side is the line's own
// field, else a White or Black line since the last position line, else
// White; a White and a Black line together since the last position are the
// players' names, given to that game's White and Black tags, and choose no
// side. Every other tag line is carried into the games after it until the
// same tag comes again or an Event or Ask line begins a new header (the tag
// lines just before that line belong to it); a Site, Date or Round fills the
// Seven Tag Roster's, the others follow it in ASCII order, with the game's
// FEN, SetUp and Variant among them. The input's Result, FEN, SetUp and
// Variant lines give nothing: a game's own are written. A tag line is at
// most 255 bytes: a longer value is cut before the UTF-8 character that would
// pass them, and the line is reported.
//
// EPD operations after the fields give the clocks ("hmvc", "fmvn"); every
// other one, and any other text after the fields, is kept in a comment
// before the result, wrapped at blanks into lines under 80 columns. A line
// whose first field holds a "/" but is no board is left out and counted with
// its fault and line number. A position that PGN readers refuse (no king, a
// pawn on the first or last rank, ...: position_check.h) is written and
// reported with its fault and line number.

#pragma once

#include "converter_values.h"

#include <string_view>

namespace Kestrov {

// Applies the standard format's rules to one whole line.
void ApplyStandardLine(ConverterValues& values, std::string_view line);

// Appends a comment and the result that follows it: "{", the text, "} *"
// and a blank line, the text wrapped at blanks into lines under 80 columns.
void AppendComment(OutputText& out, std::string_view text);

} // namespace Kestrov
