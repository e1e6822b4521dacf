// Kestrov — the faults of a position that PGN readers refuse to set up.

#include "position_check.h"

#include <array>
#include <bit>

namespace Kestrov {

namespace {

// A set of squares, one bit each, in the board text's order: a8 is bit 0, h8
// bit 7, a1 bit 56 and h1 bit 63.
using Squares = std::uint64_t;

constexpr Squares Bit(int square) {
    return Squares{1} << square;
}

// The squares one step away from each square, by (file, rank) steps, ranks
// counted upward; steps off the board lead nowhere.
template <std::size_t Count>
constexpr std::array<Squares, 64> StepTargets(const int (&steps)[Count][2]) {
    std::array<Squares, 64> targets{};
    for (int square = 0; square < 64; ++square)
        for (const auto& step : steps) {
            const int file = square % 8 + step[0];
            const int rank = 7 - square / 8 + step[1];
            if (file >= 0 && file < 8 && rank >= 0 && rank < 8)
                targets[static_cast<std::size_t>(square)] |= Bit((7 - rank) * 8 + file);
        }
    return targets;
}

constexpr int KnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                   {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int KingSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// A white pawn attacks up the board: it stands one rank below what it
// attacks; a black one a rank above.
constexpr int WhitePawnFrom[2][2] = {{-1, -1}, {1, -1}};
constexpr int BlackPawnFrom[2][2] = {{-1, 1}, {1, 1}};

constexpr std::array<Squares, 64> KnightFrom = StepTargets(KnightSteps);
constexpr std::array<Squares, 64> KingFrom = StepTargets(KingSteps);
constexpr std::array<Squares, 64> PawnFrom[2] = {StepTargets(WhitePawnFrom),
                                                 StepTargets(BlackPawnFrom)};

// The lines a queen moves along, each with the squares from every square to
// the board's edge. The first four run toward a8 (lower bits), the last four
// toward h1 (higher bits), so that the nearest square of a line is its
// highest bit or its lowest.
constexpr int LineSteps[8][2] = {{-1, 0}, {0, 1},  {-1, 1}, {1, 1}, // toward a8
                                 {1, 0},  {0, -1}, {1, -1}, {-1, -1}};
constexpr bool Straight(int line) {
    return LineSteps[line][0] == 0 || LineSteps[line][1] == 0;
}
constexpr std::array<std::array<Squares, 64>, 8> Lines = [] {
    std::array<std::array<Squares, 64>, 8> lines{};
    for (int line = 0; line < 8; ++line)
        for (int square = 0; square < 64; ++square) {
            int file = square % 8 + LineSteps[line][0];
            int rank = 7 - square / 8 + LineSteps[line][1];
            for (; file >= 0 && file < 8 && rank >= 0 && rank < 8;
                 file += LineSteps[line][0], rank += LineSteps[line][1])
                lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(square)] |=
                    Bit((7 - rank) * 8 + file);
        }
    return lines;
}();

// The first and the last rank.
constexpr Squares EdgeRanks = 0xff000000000000ffu;

// Each piece letter's place among the sets of a board: a side's six pieces,
// white's first.
enum Piece : std::uint8_t { Pawn, Knight, Bishop, Rook, Queen, King };
constexpr std::array<std::uint8_t, 256> PieceIndex = [] {
    std::array<std::uint8_t, 256> index{};
    constexpr std::string_view Letters = "PNBRQK";
    for (std::size_t piece = 0; piece < Letters.size(); ++piece) {
        index[static_cast<unsigned char>(Letters[piece])] = static_cast<std::uint8_t>(piece);
        index[static_cast<unsigned char>(Letters[piece] | 0x20)] =
            static_cast<std::uint8_t>(6 + piece);
    }
    return index;
}();

// The squares of each piece of a board: white's six, then black's.
using Board = std::array<Squares, 12>;

// Whether a piece of the side whose pieces start at `side` (0 or 6) attacks
// `square`, on a board whose occupied squares are `occupied`.
bool Attacked(const Board& board, Squares occupied, int square, std::size_t side) {
    const auto at = static_cast<std::size_t>(square);
    const Squares straight = board[side + Rook] | board[side + Queen];
    const Squares diagonal = board[side + Bishop] | board[side + Queen];
    if ((PawnFrom[side == 0 ? 0 : 1][at] & board[side + Pawn]) != 0 ||
        (KnightFrom[at] & board[side + Knight]) != 0 || (KingFrom[at] & board[side + King]) != 0)
        return true;
    for (int line = 0; line < 8; ++line) {
        const Squares between = Lines[static_cast<std::size_t>(line)][at] & occupied;
        if (between == 0)
            continue;
        const int nearest = line < 4 ? 63 - std::countl_zero(between) : std::countr_zero(between);
        if ((Bit(nearest) & (Straight(line) ? straight : diagonal)) != 0)
            return true;
    }
    return false;
}

} // namespace

PositionFaults BoardFaults(std::string_view board, bool whiteToMove) {
    // The board's own text, read once into the squares of each piece.
    Board pieces{};
    int counts[2] = {0, 0}; // white's pieces, black's
    int at = 0;             // the square, a8 to h1
    for (const char c : board) {
        if (c <= '8') { // "/" (0x2f) or a digit: no piece
            at += c == '/' ? 0 : c - '0';
            continue;
        }
        pieces[PieceIndex[static_cast<unsigned char>(c)]] |= Bit(at);
        ++counts[c >= 'a' ? 1 : 0];
        ++at;
    }
    const Squares kings[2] = {pieces[King], pieces[6 + King]};
    PositionFaults faults = 0;
    if (kings[0] == 0 || kings[1] == 0)
        faults |= FaultBit(PositionFault::NoKing);
    if ((kings[0] & (kings[0] - 1)) != 0 || (kings[1] & (kings[1] - 1)) != 0)
        faults |= FaultBit(PositionFault::TooManyKings);
    if (((pieces[Pawn] | pieces[6 + Pawn]) & EdgeRanks) != 0)
        faults |= FaultBit(PositionFault::PawnOnEdgeRank);
    if (counts[0] > 16 || counts[1] > 16)
        faults |= FaultBit(PositionFault::TooManyPieces);
    // The side that has just moved: its one king must not stand in check.
    const Squares waiting = kings[whiteToMove ? 1 : 0];
    if (waiting != 0 && (waiting & (waiting - 1)) == 0) {
        Squares occupied = 0;
        for (const Squares squares : pieces)
            occupied |= squares;
        if (Attacked(pieces, occupied, std::countr_zero(waiting), whiteToMove ? 0 : 6))
            faults |= FaultBit(PositionFault::OpponentInCheck);
    }
    return faults;
}

} // namespace Kestrov
