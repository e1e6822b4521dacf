// Kestrov — a large, realistic position file.

#pragma once

#include <cstdint>
#include <string>

namespace Kestrov::Testing {

// Writes `records` records to `path`, each an Event line, a Site line, a White
// or Black marker line, a position and an empty line, all ending in CR LF.
// Returns the file's size in bytes, or -1 when it cannot be written.
std::int64_t WritePositionFile(const std::string& path, int records);

// Writes `records` legal positions as a composer's set would hold them, and
// beside it at `expectedPath` what a reader of the standard PGN must find, one
// line per record: "Event|White to move|FEN|legal||comment" with the Event
// unescaped and the comment the standard format writes before the result. Each
// record is an Event line (some values with double quotes, others with
// backslashes), a Site line, a White or Black marker line, a position line
// and an empty line.
// The position lines vary: the board alone, with its side, with all six
// fields (castling rights and en-passant squares among them), or with four
// fields and EPD operations after them. Returns false when a file cannot be
// written.
bool WriteProblemFile(const std::string& path, const std::string& expectedPath, int records);

// Writes one position line of `bytes` bytes ("8/" repeated) with no line end.
// Returns the file's size in bytes, or -1 when it cannot be written.
std::int64_t WriteOneLineFile(const std::string& path, std::int64_t bytes);

} // namespace Kestrov::Testing
