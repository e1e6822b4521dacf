// Kestrov — the six fields of a FEN, read from a position line.

#include "fen_fields.h"

#include <cstdint>

namespace Kestrov {

namespace {

constexpr char Empty = ' ';

// What each character stands for in a board: the number of squares of a
// digit from 1 to 8, and 1 for a piece letter; 0 for any other character.
constexpr std::array<std::uint8_t, 256> SquareCount = [] {
    std::array<std::uint8_t, 256> count{};
    for (int digit = 1; digit <= 8; ++digit)
        count[static_cast<std::size_t>('0' + digit)] = static_cast<std::uint8_t>(digit);
    for (const char piece : std::string_view("pnbrqkPNBRQK"))
        count[static_cast<unsigned char>(piece)] = 1;
    return count;
}();

bool IsDigit(char c) {
    return c >= '1' && c <= '8';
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

// What stands on a square of a board in its shortest form; Empty for nothing.
char SquareOf(std::string_view board, int file, int rank) {
    std::size_t at = 0;
    for (int skipped = 8; skipped > rank; --skipped)
        at = board.find('/', at) + 1;
    for (int square = 1;; ++at) {
        const char c = board[at];
        square += IsDigit(c) ? c - '0' : 1;
        if (square > file)
            return IsDigit(c) ? Empty : c;
    }
}

// Keeps the rights whose king and rook stand on their first squares.
unsigned PossibleCastling(unsigned rights, std::string_view board) {
    struct Right {
        char king, rook;
        int rank, rookFile;
    };
    constexpr Right Table[] = {
        {'K', 'R', 1, 8}, {'K', 'R', 1, 1}, {'k', 'r', 8, 8}, {'k', 'r', 8, 1}};
    unsigned kept = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const Right& right = Table[i];
        if ((rights & (1u << i)) && SquareOf(board, 5, right.rank) == right.king &&
            SquareOf(board, right.rookFile, right.rank) == right.rook)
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
bool PossibleEnPassant(int file, int rank, bool whiteToMove, std::string_view board) {
    if (rank != (whiteToMove ? 6 : 3))
        return false;
    const int ahead = whiteToMove ? -1 : 1;
    return SquareOf(board, file, rank) == Empty && SquareOf(board, file, rank - ahead) == Empty &&
           SquareOf(board, file, rank + ahead) == (whiteToMove ? 'p' : 'P');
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

// Writes a board field in its shortest form, each run of empty squares as
// one digit, while checking it: eight ranks separated by "/", each of eight
// squares in piece letters and digits 1 to 8. False when it is not a board.
bool PutBoard(Writer& out, std::string_view field) {
    int ranks = 1;
    int files = 0;
    int empty = 0; // the empty squares not yet written
    for (const char c : field) {
        if (c == '/') {
            if (files != 8 || ++ranks > 8)
                return false;
            if (empty > 0)
                out.Put(static_cast<char>('0' + empty));
            out.Put('/');
            files = empty = 0;
            continue;
        }
        const int squares = SquareCount[static_cast<unsigned char>(c)];
        files += squares;
        if (squares == 0 || files > 8)
            return false;
        if (IsDigit(c)) {
            empty += squares;
            continue;
        }
        if (empty > 0)
            out.Put(static_cast<char>('0' + empty));
        empty = 0;
        out.Put(c);
    }
    if (ranks != 8 || files != 8)
        return false;
    if (empty > 0)
        out.Put(static_cast<char>('0' + empty));
    return true;
}

} // namespace

bool FenFields::Read(std::string_view line, bool whiteByDefault) {
    std::string_view rest = line;
    Writer out(text_);
    if (!PutBoard(out, NextField(rest)))
        return false;
    const std::string_view board(text_.data(), out.Length());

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
