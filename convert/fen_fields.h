// Kestrov — the six fields of a FEN, read from a position line.
//
// A position line holds a board and may go on with the other five fields of
// a FEN (side to move, castling, en passant, half-move clock, move number),
// then anything at all. The board must be eight ranks of eight squares in
// piece letters and digits; it is written back in its shortest form. The
// further fields are taken in order while each has its shape; the first that
// has not ends them. A castling right without its king and rook on their
// first squares, or an en-passant square without the pawn that has just
// passed it, is dropped, since readers refuse them. What is missing takes its
// usual value: "-", "-", "0" and "1".

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace Kestrov {

class FenFields {
  public:
    // The longest FEN written: 64 squares and 7 slashes, a side, four castling
    // rights, a square and two numbers of at most six digits, with 5 blanks.
    static constexpr std::size_t MaxNumberDigits = 6;
    static constexpr std::size_t MaxLength = 71 + 1 + 4 + 2 + 2 * MaxNumberDigits + 5;

    // Reads the line. False when its first field is not a board; `whiteByDefault`
    // is the side when the line has no side field of its own.
    bool Read(std::string_view line, bool whiteByDefault);

    // The FEN after a successful Read.
    std::string_view Text() const { return {text_.data(), length_}; }
    bool WhiteToMove() const { return whiteToMove_; }

  private:
    std::array<char, MaxLength> text_{};
    std::size_t length_ = 0;
    bool whiteToMove_ = false;
};

} // namespace Kestrov
