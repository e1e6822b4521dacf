// Kestrov — the six fields of a FEN, read from a position line.
//
// A position line holds a board and may go on with the other five fields of
// a FEN (side to move, castling, en passant, half-move clock, move number),
// then anything at all: EPD operations, a comment. The board must be eight
// ranks of eight squares in piece letters and digits; it is written back in
// its shortest form. The further fields are taken in order while each has
// its shape; the first that has not ends them, and it and what follows are
// the line's rest. The side is "w" or "b" in either case. A castling right
// without its king and rook, or an en-passant square without the pawn that
// has just passed it, is dropped, since readers refuse them. What is missing
// takes its usual value: "-", "-", "0" and "1".
//
// Castling rights are KQkq, or file letters as Shredder-FEN gives them for
// Chess960 (HAha: the files of the rooks). K and Q mean the outermost rook
// on that side of the king, as X-FEN and every FEN reader has it. Rights
// that standard chess knows (a king on the e file, its rooks in the corners)
// are written KQkq; a position with any other kept right is a Chess960
// position, and all its rights are written as the rooks' files, white's
// before black's, the king's side first, so that every reader that knows
// Chess960 reads the same rights.

#pragma once

#include "board_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Kestrov {

// Reads a clock: a number of one to six digits. `number` changes only when
// `field` is one.
bool ReadNumber(std::string_view field, std::uint32_t& number);

class FenFields {
  public:
    // The longest FEN written: 64 squares and 7 slashes, a side, four castling
    // rights, a square and two numbers of at most six digits, with 5 blanks.
    static constexpr std::size_t MaxNumberDigits = 6;
    static constexpr std::size_t MaxLength = 71 + 1 + 4 + 2 + 2 * MaxNumberDigits + 5;

    // Reads the line. BoardFault::None when its first field is a board;
    // `whiteByDefault` is the side when the line has no side field of its own.
    BoardFault Read(std::string_view line, bool whiteByDefault);

    // What follows the fields read, blanks around it taken off.
    std::string_view Rest() const { return rest_; }
    // Whether the line held the clocks as fields of their own.
    bool HalfMovesGiven() const { return halfMovesGiven_; }
    bool MoveNumberGiven() const { return moveNumberGiven_; }
    // Clocks from elsewhere (EPD operations); move 0 is move 1.
    void SetHalfMoves(std::uint32_t halfMoves) { halfMoves_ = halfMoves; }
    void SetMoveNumber(std::uint32_t moveNumber) { moveNumber_ = moveNumber == 0 ? 1 : moveNumber; }

    bool WhiteToMove() const { return whiteToMove_; }
    // Castling rights that only Chess960 knows were kept.
    bool Chess960() const { return chess960_; }

    // Castling rights or an en-passant square given that were dropped.
    bool CastlingDropped() const { return castlingDropped_; }
    bool EnPassantDropped() const { return enPassantDropped_; }

    // The board field as written, in its shortest form.
    std::string_view Board() const { return {text_.data(), boardLength_}; }

    // The FEN after a successful Read.
    std::string_view Text();

  private:
    std::array<char, MaxLength> text_{};
    std::size_t boardLength_ = 0;
    std::string_view rest_;
    bool whiteToMove_ = false;
    bool chess960_ = false;
    bool halfMovesGiven_ = false;
    bool moveNumberGiven_ = false;
    bool castlingDropped_ = false;
    bool enPassantDropped_ = false;
    std::array<char, 4> castling_{}; // the rights written, in order; 0 ends them
    int passedFile_ = 0;             // of the en-passant square; 0: none
    int passedRank_ = 0;
    std::uint32_t halfMoves_ = 0;
    std::uint32_t moveNumber_ = 1;
};

} // namespace Kestrov
