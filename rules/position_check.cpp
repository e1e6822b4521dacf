// Kestrov — the faults of a position that PGN readers refuse to set up.

#include "position_check.h"

#include <array>
#include <cstdlib>

namespace Kestrov {

namespace {

struct Square {
    int file; // 0-7, a-h
    int rank; // 0-7, rank 1-8
};

char At(std::string_view squares, int file, int rank) {
    return squares[static_cast<std::size_t>((7 - rank) * 8 + file)];
}

bool OnBoard(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// Whether the king of one side, on `king`, is attacked by a piece of the
// other, whose pieces are in upper case when `byWhite`.
bool Attacked(std::string_view squares, Square king, bool byWhite) {
    const auto piece = [byWhite](char lower) {
        return byWhite ? static_cast<char>(lower - 'a' + 'A') : lower;
    };
    const auto holds = [&](int file, int rank, char lower) {
        return OnBoard(file, rank) && At(squares, file, rank) == piece(lower);
    };
    // A pawn attacks forward: white's up the ranks, so from below the king.
    const int pawnRank = byWhite ? king.rank - 1 : king.rank + 1;
    if (holds(king.file - 1, pawnRank, 'p') || holds(king.file + 1, pawnRank, 'p'))
        return true;
    constexpr int Knight[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                  {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& step : Knight)
        if (holds(king.file + step[0], king.rank + step[1], 'n'))
            return true;
    constexpr int Lines[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& step : Lines) {
        const bool straight = step[0] == 0 || step[1] == 0;
        int file = king.file + step[0];
        int rank = king.rank + step[1];
        if (holds(file, rank, 'k'))
            return true;
        for (; OnBoard(file, rank); file += step[0], rank += step[1]) {
            const char c = At(squares, file, rank);
            if (c == ' ')
                continue;
            if (c == piece('q') || c == piece(straight ? 'r' : 'b'))
                return true;
            break;
        }
    }
    return false;
}

} // namespace

PositionFaults BoardFaults(std::string_view board, bool whiteToMove) {
    int kings[2] = {0, 0}; // white's, black's
    int pieces[2] = {0, 0};
    Square king[2] = {};
    bool pawnOnEdge = false;
    // The board's own text, shorter than its 64 squares where they are empty,
    // read once into its squares from a8 to h1 (a blank for an empty one).
    std::array<char, 64> squares;
    squares.fill(' ');
    std::size_t at = 0; // the square, a8 to h1
    for (const char c : board) {
        if (c <= '8') { // "/" (0x2f) or a digit: no piece
            at += c == '/' ? 0 : static_cast<std::size_t>(c - '0');
            continue;
        }
        squares[at] = c;
        const int side = c >= 'a' ? 1 : 0;
        ++pieces[side];
        const char lower = static_cast<char>(c | 0x20);
        if (lower == 'k') {
            ++kings[side];
            king[side] = {static_cast<int>(at % 8), 7 - static_cast<int>(at / 8)};
        } else if (lower == 'p' && (at < 8 || at >= 56)) {
            pawnOnEdge = true;
        }
        ++at;
    }
    PositionFaults faults = 0;
    if (kings[0] == 0 || kings[1] == 0)
        faults |= FaultBit(PositionFault::NoKing);
    if (kings[0] > 1 || kings[1] > 1)
        faults |= FaultBit(PositionFault::TooManyKings);
    if (pawnOnEdge)
        faults |= FaultBit(PositionFault::PawnOnEdgeRank);
    if (pieces[0] > 16 || pieces[1] > 16)
        faults |= FaultBit(PositionFault::TooManyPieces);
    // The side that has just moved: its one king must not stand in check.
    const int waiting = whiteToMove ? 1 : 0;
    if (kings[waiting] == 1 &&
        Attacked({squares.data(), squares.size()}, king[waiting], whiteToMove))
        faults |= FaultBit(PositionFault::OpponentInCheck);
    return faults;
}

} // namespace Kestrov
