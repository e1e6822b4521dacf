// Kestrov — the faults of a position that PGN readers refuse to set up.
//
// A board may be well formed and still be no position of chess: well-known
// readers (chess.js, chessops, Scid, python-chess) then drop its game. The
// standard format writes such a position all the same, and the run names it
// by its fault: no king of a side, more than one king of a side, a pawn on
// the first or last rank, more than 16 pieces of a side, or the side not to
// move in check. Castling rights and en-passant squares that cannot be are
// faults too: they are dropped from the FEN written (fen_fields.h).

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kestrov {

enum class PositionFault : std::uint8_t {
    NoKing,           // a side has no king
    TooManyKings,     // a side has more than one
    PawnOnEdgeRank,   // a pawn on the first or last rank
    TooManyPieces,    // more than 16 pieces of a side
    OpponentInCheck,  // the side not to move is in check
    CastlingDropped,  // castling rights without king and rook on their squares
    EnPassantDropped, // an en-passant square that cannot be
};
inline constexpr std::size_t PositionFaultCount = 7;

// A set of PositionFault, one bit each.
using PositionFaults = std::uint8_t;

inline constexpr PositionFaults FaultBit(PositionFault fault) {
    return static_cast<PositionFaults>(1u << static_cast<unsigned>(fault));
}

// The faults of a board among the first five: `board` is its FEN field (a
// checked one).
PositionFaults BoardFaults(std::string_view board, bool whiteToMove);

} // namespace Kestrov
