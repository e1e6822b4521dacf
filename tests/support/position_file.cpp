// Kestrov — a large, realistic position file.

#include "position_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>

namespace Kestrov::Testing {

namespace {

// A board from a8 to h1, rank by rank; ' ' for an empty square. Files and
// ranks count from 1.
using Squares = std::array<char, 64>;

// Index 0 is a8 and 63 is h1. For example, file 5, rank 1 (e1) gives (8-1)*8+4 = 60.
std::size_t At(int file, int rank) {
    return static_cast<std::size_t>((8 - rank) * 8 + (file - 1));
}

bool OnBoard(int file, int rank) {
    return file >= 1 && file <= 8 && rank >= 1 && rank <= 8;
}

// Off-board squares read as '\0', which matches no piece letter, so callers can probe neighbours
// without checking bounds.
char PieceAt(const Squares& board, int file, int rank) {
    return OnBoard(file, rank) ? board[At(file, rank)] : '\0';
}

// A white piece letter as the given side writes it.
char Of(char white, bool byWhite) {
    // Moves an uppercase letter to lowercase for black, e.g. 'N' to 'n'. The argument must be
    // uppercase.
    return byWhite ? white : static_cast<char>(white - 'A' + 'a');
}

// True when a piece of the given side attacks the square.
bool Attacked(const Squares& board, int file, int rank, bool byWhite) {
    // Pawns attack diagonally forward, so a white attacker stands one rank below the square and a
    // black one stands one rank above.
    const int pawnRank = byWhite ? rank - 1 : rank + 1;
    if (PieceAt(board, file - 1, pawnRank) == Of('P', byWhite) ||
        PieceAt(board, file + 1, pawnRank) == Of('P', byWhite))
        return true;
    constexpr int Knight[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                  {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int Lines[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (const auto& step : Knight)
        if (PieceAt(board, file + step[0], rank + step[1]) == Of('N', byWhite))
            return true;
    // The first four directions are rook lines and the last four are bishop diagonals. A king one
    // step away in any of them also attacks.
    for (int line = 0; line < 8; ++line) {
        const bool straight = line < 4;
        const int df = Lines[line][0];
        const int dr = Lines[line][1];
        if (PieceAt(board, file + df, rank + dr) == Of('K', byWhite))
            return true;
        // Walks outward until the first occupied square. Only that piece can attack along this
        // line; anything behind it is blocked.
        for (int f = file + df, r = rank + dr; OnBoard(f, r); f += df, r += dr) {
            const char piece = board[At(f, r)];
            if (piece == ' ')
                continue;
            if (piece == Of('Q', byWhite) || piece == Of(straight ? 'R' : 'B', byWhite))
                return true;
            break;
        }
    }
    return false;
}

// Ranks go from 8 down to 1 and files from a to h, and each run of empty squares becomes its
// length. For example, a rank holding only a king on e becomes "4K3".
std::string PlacementOf(const Squares& board) {
    std::string fen;
    for (int rank = 8; rank >= 1; --rank) {
        int empty = 0;
        for (int file = 1; file <= 8; ++file) {
            const char square = board[At(file, rank)];
            if (square == ' ') {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += square;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank > 1)
            fen += '/';
    }
    return fen;
}

// Piece placement of a plausible position: a few pieces on an 8 x 8 board.
std::string RandomPlacement(std::mt19937& random) {
    // Four of the nineteen letters are 'P' and five are 'p', so pawns are drawn most often.
    static constexpr char Pieces[] = "PPPPNBRQKpppppnbrqk";
    Squares board;
    board.fill(' ');
    // Draws 6 to 25 pieces, and a later one may overwrite an earlier one. Nothing limits kings or
    // pawn ranks, so the placement need not be legal.
    const int count = 6 + static_cast<int>(random() % 20);
    for (int i = 0; i < count; ++i)
        board[random() % 64] = Pieces[random() % (sizeof(Pieces) - 1)];
    return PlacementOf(board);
}

// One generated position. white is true when White is to move.
struct Problem {
    std::string placement;
    bool white;
    std::string castling;  // "-" or the rights
    std::string enPassant; // "-" or the square
};

// A random empty square, on ranks 2 to 7 when `pawn`.
std::size_t EmptySquare(const Squares& board, std::mt19937& random, bool pawn) {
    // Draws squares until one is empty. Pawn ranks come from 2 plus 0 to 5, i.e. ranks 2 to 7.
    for (;;) {
        const int file = 1 + static_cast<int>(random() % 8);
        const int rank =
            pawn ? 2 + static_cast<int>(random() % 6) : 1 + static_cast<int>(random() % 8);
        if (board[At(file, rank)] == ' ')
            return At(file, rank);
    }
}

// A legal position: one king a side, the side not to move not in check, no
// pawn on the first or last rank, at most eight pawns and sixteen pieces a
// side. Now and then a king and its rooks stand ready to castle, or a pawn
// has just passed one that may take it en passant.
Problem LegalProblem(std::mt19937& random) {
    for (;;) {
        Squares board;
        board.fill(' ');
        Problem problem{{}, random() % 2 == 0, {}, "-"};
        for (const bool white : {true, false}) {
            // Each side has a one-in-four chance of a king on its e-file home square. Each rook
            // goes to its corner on a coin flip, and the matching right is recorded; white is
            // handled first, so white with both rooks and black with none gives "KQ".
            if (random() % 4 != 0)
                continue;
            const int rank = white ? 1 : 8;
            board[At(5, rank)] = Of('K', white);
            if (random() % 2) {
                board[At(8, rank)] = Of('R', white);
                problem.castling += Of('K', white);
            }
            if (random() % 2) {
                board[At(1, rank)] = Of('R', white);
                problem.castling += Of('Q', white);
            }
        }
        std::array<std::size_t, 2> passed{}; // the passed square and the one the pawn came from
        // One time in six it tries an en passant setup. The opponent's pawn stands on rank 5 when
        // White is to move (rank 4 for Black), and the mover's pawn stands beside it.
        if (random() % 6 == 0) {
            const bool white = problem.white; // the side that may take
            const int file = 1 + static_cast<int>(random() % 8);
            const int rank = white ? 5 : 4;
            // The taker goes to the right of a pawn on the a-file, to the left of one on the
            // h-file, and to a random side elsewhere.
            const int taker = file == 1 || (file < 8 && random() % 2) ? file + 1 : file - 1;
            // passed[0] is the square the pawn jumped over and passed[1] is its start square. Both
            // must be empty for a two-square advance to be possible.
            passed = {At(file, white ? 6 : 3), At(file, white ? 7 : 2)};
            if (board[At(file, rank)] == ' ' && board[At(taker, rank)] == ' ' &&
                board[passed[0]] == ' ' && board[passed[1]] == ' ') {
                board[At(file, rank)] = Of('P', !white);
                board[At(taker, rank)] = Of('P', white);
                problem.enPassant = {static_cast<char>('a' + file - 1), white ? '6' : '3'};
            }
        }
        // A king not placed by the castling setup goes on a random empty square, so each side ends
        // with exactly one king.
        for (const bool white : {true, false})
            if (std::find(board.begin(), board.end(), Of('K', white)) == board.end())
                board[EmptySquare(board, random, false)] = Of('K', white);
        static constexpr char Pieces[] = "PPPPNBRQpppppnbrq";
        // Adds 4 to 20 non-king pieces. EmptySquare keeps pawns off the first and last ranks.
        const int count = 4 + static_cast<int>(random() % 17);
        for (int i = 0; i < count; ++i) {
            const char piece = Pieces[random() % (sizeof(Pieces) - 1)];
            board[EmptySquare(board, random, piece == 'P' || piece == 'p')] = piece;
        }
        // A later piece may have landed on the passed square or on the pawn's start square, which
        // makes the en passant field impossible; the whole position is then drawn again.
        if (problem.enPassant != "-" && (board[passed[0]] != ' ' || board[passed[1]] != ' '))
            continue;

        const auto pieces = [&board](std::string_view which) {
            return std::count_if(board.begin(), board.end(), [which](char square) {
                return which.find(square) != std::string_view::npos;
            });
        };
        // pieces counts squares holding any of the listed letters. With the king included, each
        // side may have at most 16.
        if (pieces("P") > 8 || pieces("p") > 8 || pieces("PNBRQK") > 16 || pieces("pnbrqk") > 16)
            continue;
        // The side not to move must not be in check. Its king is found and tested against the
        // mover's attacks; for example, index 60 gives file 5, rank 1.
        const std::size_t otherKing = static_cast<std::size_t>(
            std::find(board.begin(), board.end(), Of('K', !problem.white)) - board.begin());
        const int file = static_cast<int>(otherKing % 8) + 1;
        const int rank = 8 - static_cast<int>(otherKing / 8);
        if (Attacked(board, file, rank, problem.white))
            continue;
        problem.placement = PlacementOf(board);
        // A count and a character: for a literal here, GCC 12 at -O3 warns of
        // an overlapping copy that cannot happen.
        if (problem.castling.empty())
            problem.castling.assign(1, '-');
        return problem;
    }
}

} // namespace

// Each record has three tags and a board line, every line ends in CRLF, and a blank line follows
// each record. Returns the size in bytes, or -1 if the file cannot be opened or closed.
std::int64_t WritePositionFile(const std::string& path, int records) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return -1;
    // A fixed seed makes every run write the same bytes for the same record count.
    std::mt19937 random(20261212);
    std::string record;
    for (int i = 1; i <= records; ++i) {
        const bool white = random() % 2;
        record = "[Event \"Problem " + std::to_string(i) + "\"]\r\n";
        record += "[Site \"Composers' Circle, round " + std::to_string(i % 97) + "\"]\r\n";
        record += white ? "[White \"Mate in 2\"]\r\n" : "[Black \"Mate in 3\"]\r\n";
        // The placement comes from RandomPlacement and need not be legal. The side field agrees
        // with the White or Black tag.
        record += RandomPlacement(random) + (white ? " w - - 0 1" : " b - - 0 1") + "\r\n\r\n";
        std::fwrite(record.data(), 1, record.size(), file);
    }
    // The position after the last write is the total number of bytes written. It is read before
    // fclose ends the stream.
    const long size = std::ftell(file);
    return std::fclose(file) == 0 ? size : -1;
}

// Writes a file with no line break: "8/" repeated and cut at exactly `bytes`, so 5 bytes gives
// "8/8/8". Returns `bytes`, or -1 on any failure.
std::int64_t WriteOneLineFile(const std::string& path, std::int64_t bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return -1;
    std::string piece;
    // Builds a 1 << 20 byte chunk of 524288 copies of "8/". Its even length keeps the pattern
    // unbroken from one chunk to the next.
    while (piece.size() < 1 << 20)
        piece += "8/";
    bool written = true;
    // Stops at the first short write, and that write makes the result -1.
    for (std::int64_t left = bytes; left > 0 && written;) {
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size())));
        written = std::fwrite(piece.data(), 1, count, file) == count;
        left -= static_cast<std::int64_t>(count);
    }
    return std::fclose(file) == 0 && written ? bytes : -1;
}

} // namespace Kestrov::Testing

namespace Kestrov::Testing {

// Writes problem records and, for each record, one matching line in the expected file. Returns
// true only if both files open, every write completes and both files close.
bool WriteProblemFile(const std::string& path, const std::string& expectedPath, int records) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::FILE* expected = std::fopen(expectedPath.c_str(), "wb");
    std::mt19937 random(20261213);
    std::string record;
    std::string line;
    // If either file fails to open, the loop does not run and the result is false. The file that
    // did open is still closed below.
    for (int i = 1; i <= records && file && expected; ++i) {
        const Problem problem = LegalProblem(random);
        const std::string number = std::to_string(i);
        // Records with i % 7 == 3 get an event with quotes, e.g. record 3. Other records with i %
        // 11 == 5 get one with backslashes, e.g. record 5.
        const std::string event = i % 7 == 3    ? "Study \"" + number + "\""
                                  : i % 11 == 5 ? "Set " + number + " from C:\\sets\\week"
                                                : "Problem " + number;
        const std::string side = problem.white ? "w" : "b";
        // The board alone takes its side from the marker; a side field wins over it.
        const int shape = i % 4;
        // Shape 0 takes its side from the marker, so the marker must agree there. The other shapes
        // get a random marker, so some records have a marker that disagrees with the side field.
        const bool whiteMarker = shape == 0 ? problem.white : random() % 2 == 0;
        // The expected line defaults to no castling, no en passant and counters 0 1. Shapes 2 and
        // 3 replace this with the problem's own castling and en passant fields.
        std::string fen = problem.placement + " " + side + " - - 0 1";
        std::string position = problem.placement;
        if (shape == 1) {
            position += " " + side;
        } else if (shape == 2) {
            const std::string numbers =
                std::to_string(random() % 50) + " " + std::to_string(1 + random() % 80);
            fen = problem.placement + " " + side + " " + problem.castling + " " +
                  problem.enPassant + " " + numbers;
            position = fen;
        } else if (shape == 3) {
            fen = problem.placement + " " + side + " " + problem.castling + " " +
                  problem.enPassant + " 0 1";
            position = problem.placement + " " + side + " " + problem.castling + " " +
                       problem.enPassant + " bm Qd1; id \"P" + number + "\";";
        }
        record = "[Event \"" + event + "\"]\r\n";
        record += "[Site \"Composers' Circle, round " + std::to_string(i % 97) + "\"]\r\n";
        record += whiteMarker ? "[White \"Mate in 2\"]\r\n" : "[Black \"Mate in 3\"]\r\n";
        record += position + "\r\n\r\n";
        // The operations that give no clock are kept in a comment; the Site
        // is carried into the record.
        line = event + (problem.white ? "|White to move|" : "|Black to move|") + fen + "|legal||" +
               (shape == 3 ? "bm Qd1; id \"P" + number + "\"" : "") +
               "|Site=Composers' Circle, round " + std::to_string(i % 97) + "\n";
        // Stops at the first short write to either file.
        if (std::fwrite(record.data(), 1, record.size(), file) != record.size() ||
            std::fwrite(line.data(), 1, line.size(), expected) != line.size())
            break;
    }
    // The result is false when either file did not open, when either stream saw an error, or when
    // either close fails.
    const bool written = file && expected && !std::ferror(file) && !std::ferror(expected);
    const bool closed =
        (!file || std::fclose(file) == 0) && (!expected || std::fclose(expected) == 0);
    return written && closed;
}

} // namespace Kestrov::Testing
