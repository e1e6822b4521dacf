// Kestrov — the six fields of a FEN, read from a position line.

#include "fen_fields.h"

#include <cstdint>

namespace Kestrov {

namespace {

constexpr std::string_view Pieces = "pnbrqkPNBRQK";
constexpr char Empty = '1';

// The squares from a8 to h1, rank by rank, as a FEN lists them.
using Board = std::array<char, 64>;

constexpr std::size_t Square(int file, int rank) {
    return static_cast<std::size_t>((8 - rank) * 8 + (file - 1));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next field of the line: a run of characters up to a blank.
std::string_view NextField(std::string_view& rest) {
    std::size_t start = 0;
    while (start < rest.size() && IsBlank(rest[start]))
        ++start;
    std::size_t end = start;
    while (end < rest.size() && !IsBlank(rest[end]))
        ++end;
    const std::string_view field = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return field;
}

// Eight ranks separated by "/", each of eight squares in piece letters and
// digits 1 to 8.
bool ReadBoard(std::string_view field, Board& board) {
    std::size_t square = 0;
    int ranks = 1;
    int files = 0;
    for (const char c : field) {
        if (c == '/') {
            if (files != 8 || ++ranks > 8)
                return false;
            files = 0;
        } else if (c >= '1' && c <= '8') {
            files += c - '0';
            if (files > 8)
                return false;
            for (int i = 0; i < c - '0'; ++i)
                board[square++] = Empty;
        } else if (Pieces.find(c) != std::string_view::npos) {
            if (++files > 8)
                return false;
            board[square++] = c;
        } else {
            return false;
        }
    }
    return ranks == 8 && files == 8;
}

// A number of one to six digits; `number` changes only when the field is one.
bool ReadNumber(std::string_view field, std::uint32_t& number) {
    if (field.empty() || field.size() > FenFields::MaxNumberDigits)
        return false;
    std::uint32_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    number = value;
    return true;
}

// "-" or one to four of K, Q, k and q, each once: a bit for each, in that
// order. `rights` changes only when the field is one.
bool ReadCastling(std::string_view field, unsigned& rights) {
    constexpr std::string_view Letters = "KQkq";
    if (field == "-") {
        rights = 0;
        return true;
    }
    if (field.empty() || field.size() > Letters.size())
        return false;
    unsigned read = 0;
    for (const char c : field) {
        const std::size_t at = Letters.find(c);
        if (at == std::string_view::npos || read & (1u << at))
            return false;
        read |= 1u << at;
    }
    rights = read;
    return true;
}

// Keeps the rights whose king and rook stand on their first squares.
unsigned PossibleCastling(unsigned rights, const Board& board) {
    struct Right {
        char king, rook;
        int rank, rookFile;
    };
    constexpr Right Table[] = {
        {'K', 'R', 1, 8}, {'K', 'R', 1, 1}, {'k', 'r', 8, 8}, {'k', 'r', 8, 1}};
    unsigned kept = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const Right& right = Table[i];
        if ((rights & (1u << i)) && board[Square(5, right.rank)] == right.king &&
            board[Square(right.rookFile, right.rank)] == right.rook)
            kept |= 1u << i;
    }
    return kept;
}

// "-" (file 0) or a square on the third or sixth rank.
bool ReadEnPassant(std::string_view field, int& file, int& rank) {
    if (field == "-") {
        file = rank = 0;
        return true;
    }
    if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' ||
        (field[1] != '3' && field[1] != '6'))
        return false;
    file = field[0] - 'a' + 1;
    rank = field[1] - '0';
    return true;
}

// The square behind a pawn that has just moved two squares: empty, with the
// square it came from empty and the pawn in front, on the side not to move.
bool PossibleEnPassant(int file, int rank, bool whiteToMove, const Board& board) {
    if (rank != (whiteToMove ? 6 : 3))
        return false;
    const int ahead = whiteToMove ? -1 : 1;
    return board[Square(file, rank)] == Empty && board[Square(file, rank - ahead)] == Empty &&
           board[Square(file, rank + ahead)] == (whiteToMove ? 'p' : 'P');
}

class Writer {
  public:
    explicit Writer(std::array<char, FenFields::MaxLength>& text) : text_(text) {}

    void Put(char c) { text_[length_++] = c; }
    void Put(std::string_view part) {
        for (const char c : part)
            Put(c);
    }
    void Put(std::uint32_t number) {
        char digits[FenFields::MaxNumberDigits];
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0)
            Put(digits[--count]);
    }
    std::size_t Length() const { return length_; }

  private:
    std::array<char, FenFields::MaxLength>& text_;
    std::size_t length_ = 0;
};

// The board in its shortest form: each run of empty squares as one digit.
void PutBoard(Writer& out, const Board& board) {
    for (int rank = 8; rank >= 1; --rank) {
        int empty = 0;
        for (int file = 1; file <= 8; ++file) {
            const char square = board[Square(file, rank)];
            if (square == Empty) {
                ++empty;
                continue;
            }
            if (empty > 0)
                out.Put(static_cast<char>('0' + empty));
            empty = 0;
            out.Put(square);
        }
        if (empty > 0)
            out.Put(static_cast<char>('0' + empty));
        if (rank > 1)
            out.Put('/');
    }
}

} // namespace

bool FenFields::Read(std::string_view line, bool whiteByDefault) {
    std::string_view rest = line;
    Board board{};
    if (!ReadBoard(NextField(rest), board))
        return false;

    // Each field is read only when the ones before it were.
    whiteToMove_ = whiteByDefault;
    unsigned castling = 0;
    int passedFile = 0;
    int passedRank = 0;
    std::uint32_t halfMoves = 0;
    std::uint32_t moveNumber = 1;
    const std::string_view side = NextField(rest);
    if (side == "w" || side == "b") {
        whiteToMove_ = side == "w";
        // Short-circuited: the first field without its shape ends the reading.
        (void)(ReadCastling(NextField(rest), castling) &&
               ReadEnPassant(NextField(rest), passedFile, passedRank) &&
               ReadNumber(NextField(rest), halfMoves) && ReadNumber(NextField(rest), moveNumber));
    }
    if (moveNumber == 0) // moves are numbered from 1
        moveNumber = 1;
    castling = PossibleCastling(castling, board);
    if (passedFile != 0 && !PossibleEnPassant(passedFile, passedRank, whiteToMove_, board))
        passedFile = 0;

    Writer out(text_);
    PutBoard(out, board);
    out.Put(whiteToMove_ ? " w " : " b ");
    if (castling == 0)
        out.Put('-');
    for (unsigned i = 0; i < 4; ++i)
        if (castling & (1u << i))
            out.Put("KQkq"[i]);
    out.Put(' ');
    if (passedFile == 0) {
        out.Put('-');
    } else {
        out.Put(static_cast<char>('a' + passedFile - 1));
        out.Put(static_cast<char>('0' + passedRank));
    }
    out.Put(' ');
    out.Put(halfMoves);
    out.Put(' ');
    out.Put(moveNumber);
    length_ = out.Length();
    return true;
}

} // namespace Kestrov
