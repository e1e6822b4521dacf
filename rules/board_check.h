// Kestrov — whether the first field of a line is a board.
//
// A board is eight ranks separated by "/", each of eight squares in piece
// letters (PNBRQK, either case) and digits 1 to 8 (that many empty squares).
// The check is one pass over the field: sixteen bytes at a time where the
// processor compares them at once (SSE2), else one at a time. Only a field
// that fails it is looked at again, to say why.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kestrov {

// Why a line's first field is no board.
enum class BoardFault : std::uint8_t {
    None,
    NotEightRanks,   // more or fewer than eight ranks
    NotEightSquares, // a rank of more or fewer than eight squares
    NotAPiece,       // a character that is no piece letter, no digit 1-8 and no "/"
};

// The shortest board: eight ranks of "8"; the longest: 64 pieces.
inline constexpr std::size_t ShortestBoard = 15;
inline constexpr std::size_t LongestBoard = 71;
// What the check reads of a board: whole blocks of sixteen bytes.
inline constexpr std::size_t BoardCheckRead = (LongestBoard + 15) / 16 * 16;

// Whether the `length` bytes at `board` (at most LongestBoard) are a board;
// `adjacentDigits` tells whether two digits stand side by side, so that a
// shorter form of it exists. The bytes after `length` up to BoardCheckRead
// must be readable, and may hold anything.
bool IsBoard(const char* board, std::size_t length, bool& adjacentDigits);

// The same, one byte at a time, reading only `length` bytes.
bool IsBoardBytewise(const char* board, std::size_t length, bool& adjacentDigits);

// Why a field that is no board is none.
BoardFault FaultOf(std::string_view field);

} // namespace Kestrov
