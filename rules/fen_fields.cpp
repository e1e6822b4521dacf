// Kestrov — the six fields of a FEN, read from a position line.

#include "fen_fields.h"
#include "byte_search.h"
#include "line_text.h"

#include <cstring>

namespace Kestrov {

namespace {

constexpr char Empty = ' ';

bool IsDigit(char c) {
    return c >= '1' && c <= '8';
}

// The next field of the line from `at`: after any blanks, a run of
// characters up to a blank. `at` moves on past it.
std::string_view NextField(const char*& at, const char* end) {
    while (at != end && IsBlank(*at))
        ++at;
    const char* const start = at;
    while (at != end && !IsBlank(*at))
        ++at;
    return {start, static_cast<std::size_t>(at - start)};
}

// The first field, as NextField has it: most lines start with it, and its
// end is searched for sixteen bytes at a time.
std::string_view FirstField(const char*& at, const char* end) {
    if (at == end || IsBlank(*at))
        return NextField(at, end);
    const char* const start = at;
    at = FindAny<' ', '\t'>(at, end);
    return {start, static_cast<std::size_t>(at - start)};
}

using Squares = std::array<char, 64>;

// The squares of a board in its shortest form, a8 to h1; Empty for nothing.
Squares SquaresOf(std::string_view board) {
    Squares squares;
    squares.fill(Empty);
    std::size_t at = 0;
    for (const char c : board) {
        if (c == '/')
            continue;
        if (IsDigit(c))
            at += static_cast<std::size_t>(c - '0');
        else
            squares[at++] = c;
    }
    return squares;
}

char SquareOf(const Squares& squares, int file, int rank) {
    return squares[static_cast<std::size_t>((8 - rank) * 8 + file - 1)];
}

// "-" or up to four castling letters, each once: KQkq, or the files A-H and
// a-h of the rooks. `field` is left as it is when it is neither.
bool IsCastlingField(std::string_view field) {
    if (field == "-")
        return true;
    if (field.empty() || field.size() > 4)
        return false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const bool letter = c == 'K' || c == 'Q' || c == 'k' || c == 'q' ||
                            (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
        if (!letter || field.substr(0, i).find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

// The castling rights of a field, each kept when its king stands on its
// first rank and its rook on the file the letter names, on the king's side
// it names: K and Q the outermost rook on that side, as FEN readers take
// them (X-FEN), a file letter that rook (Shredder-FEN). Slots: white's king
// side, white's queen side, black's king side, black's queen side; each
// holds the right as written, or 0: KQkq when every kept right is a rook in
// its corner beside a king on the e file, else the rooks' files (white's in
// upper case), and `chess960` tells which.
// `dropped` tells whether a right was given that is not kept.
void ReadCastling(std::string_view field, const Squares& squares, std::array<char, 4>& slots,
                  bool& chess960, bool& dropped) {
    dropped = false;
    std::array<int, 4> rookFiles{};
    std::array<bool, 4> standard{};
    for (const char c : field) {
        if (c == '-')
            continue;
        const bool white = (c >= 'A' && c <= 'Z');
        const int rank = white ? 1 : 8;
        const char king = white ? 'K' : 'k';
        const char rook = white ? 'R' : 'r';
        int kingFile = 0;
        for (int file = 1; file <= 8 && kingFile == 0; ++file)
            if (SquareOf(squares, file, rank) == king)
                kingFile = file;
        if (kingFile == 0) {
            dropped = true;
            continue;
        }
        const char upper = white ? c : static_cast<char>(c - 'a' + 'A');
        int rookFile = 0;
        bool kingSide = false;
        if (upper == 'K' || upper == 'Q') {
            kingSide = upper == 'K';
            for (int file = kingSide ? 8 : 1; file != kingFile; file += kingSide ? -1 : 1)
                if (SquareOf(squares, file, rank) == rook) {
                    rookFile = file;
                    break;
                }
        } else {
            const int file = upper - 'A' + 1;
            kingSide = file > kingFile;
            rookFile = file != kingFile && SquareOf(squares, file, rank) == rook ? file : 0;
        }
        const std::size_t slot = (white ? 0 : 2) + (kingSide ? 0 : 1);
        if (rookFile == 0 || rookFiles[slot] != 0) {
            dropped = true;
            continue;
        }
        rookFiles[slot] = rookFile;
        standard[slot] = kingFile == 5 && rookFile == (kingSide ? 8 : 1);
    }
    chess960 = false;
    for (std::size_t slot = 0; slot < 4; ++slot)
        chess960 = chess960 || (rookFiles[slot] != 0 && !standard[slot]);
    std::size_t written = 0;
    slots = {};
    for (std::size_t slot = 0; slot < 4; ++slot)
        if (rookFiles[slot] != 0)
            slots[written++] =
                !chess960 ? "KQkq"[slot]
                          : static_cast<char>((slot < 2 ? 'A' : 'a') + rookFiles[slot] - 1);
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
bool PossibleEnPassant(int file, int rank, bool whiteToMove, const Squares& squares) {
    if (rank != (whiteToMove ? 6 : 3))
        return false;
    const int ahead = whiteToMove ? -1 : 1;
    return SquareOf(squares, file, rank) == Empty &&
           SquareOf(squares, file, rank - ahead) == Empty &&
           SquareOf(squares, file, rank + ahead) == (whiteToMove ? 'p' : 'P');
}

class Writer {
  public:
    Writer(std::array<char, FenFields::MaxLength>& text, std::size_t length)
        : text_(text), length_(length) {}

    void Put(char c) { text_[length_++] = c; }
    void Put(std::string_view part) {
        std::memcpy(text_.data() + length_, part.data(), part.size());
        length_ += part.size();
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
    std::size_t length_;
};

// Writes a board in its shortest form, in place: each run of digits (empty
// squares) as one digit. `length` bytes at `board` hold a checked board.
std::size_t Shortened(char* board, std::size_t length) {
    std::size_t written = 0;
    int empty = 0; // the empty squares not yet written
    for (std::size_t at = 0; at < length; ++at) {
        const char c = board[at];
        if (IsDigit(c)) {
            empty += c - '0';
            continue;
        }
        if (empty > 0)
            board[written++] = static_cast<char>('0' + empty);
        empty = 0;
        board[written++] = c;
    }
    if (empty > 0)
        board[written++] = static_cast<char>('0' + empty);
    return written;
}

// Checks a board field: eight ranks separated by "/", each of eight squares
// in piece letters and digits 1 to 8. It is copied as it is, then written in
// its shortest form where two digits stand side by side.
BoardFault PutBoard(std::array<char, FenFields::MaxLength>& text, std::size_t& length,
                    std::string_view field) {
    static_assert(FenFields::MaxLength >= BoardCheckRead);
    if (field.size() < ShortestBoard || field.size() > LongestBoard)
        return FaultOf(field);
    std::memcpy(text.data(), field.data(), field.size());
    bool adjacentDigits = false;
    if (!IsBoard(text.data(), field.size(), adjacentDigits))
        return FaultOf(field);
    length = adjacentDigits ? Shortened(text.data(), field.size()) : field.size();
    return BoardFault::None;
}

} // namespace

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

BoardFault FenFields::Read(std::string_view line, bool whiteByDefault) {
    const char* at = line.data();
    const char* const end = at + line.size();
    if (const BoardFault fault = PutBoard(text_, boardLength_, FirstField(at, end));
        fault != BoardFault::None)
        return fault;
    const std::string_view board(text_.data(), boardLength_);

    // Each field is read only when the ones before it were; the rest starts
    // after the last one read.
    whiteToMove_ = whiteByDefault;
    chess960_ = halfMovesGiven_ = moveNumberGiven_ = false;
    castlingDropped_ = enPassantDropped_ = false;
    castling_ = {};
    passedFile_ = passedRank_ = 0;
    halfMoves_ = 0;
    moveNumber_ = 1;
    // The most common ending of all, the side and nothing else to say, is
    // already as the FEN writes it.
    if (const std::string_view tail(at, static_cast<std::size_t>(end - at));
        tail == " w - - 0 1" || tail == " b - - 0 1") {
        whiteToMove_ = tail[1] == 'w';
        halfMovesGiven_ = moveNumberGiven_ = true;
        rest_ = {};
        return BoardFault::None;
    }
    const char* from = at;
    // A field may end in the ";" that ends an EPD operation or a comment:
    // it is read without it, and is the last field read.
    std::string_view castling = "-";
    bool last = false;
    const auto next = [&at, end, &last] {
        if (last)
            return std::string_view("\n"); // no field has this shape
        std::string_view field = NextField(at, end);
        if (field.size() > 1 && field.back() == ';') {
            field.remove_suffix(1);
            last = true;
        }
        return field;
    };
    const auto taken = [&at, &from] { from = at; };
    std::string_view field = next();
    if (field.size() == 1 &&
        (field[0] == 'w' || field[0] == 'W' || field[0] == 'b' || field[0] == 'B')) {
        whiteToMove_ = field[0] == 'w' || field[0] == 'W';
        taken();
        if (field = next(); IsCastlingField(field)) {
            castling = field;
            taken();
            if (field = next(); ReadEnPassant(field, passedFile_, passedRank_)) {
                taken();
                if (field = next(); ReadNumber(field, halfMoves_)) {
                    halfMovesGiven_ = true;
                    taken();
                    if (field = next(); ReadNumber(field, moveNumber_)) {
                        moveNumberGiven_ = true;
                        taken();
                    }
                }
            }
        }
    }
    rest_ = Trimmed({from, static_cast<std::size_t>(end - from)});
    if (moveNumber_ == 0) // moves are numbered from 1
        moveNumber_ = 1;
    if (castling != "-" || passedFile_ != 0) {
        const Squares squares = SquaresOf(board);
        ReadCastling(castling, squares, castling_, chess960_, castlingDropped_);
        if (passedFile_ != 0 &&
            !PossibleEnPassant(passedFile_, passedRank_, whiteToMove_, squares)) {
            passedFile_ = passedRank_ = 0;
            enPassantDropped_ = true;
        }
    }
    return BoardFault::None;
}

std::string_view FenFields::Text() {
    Writer out(text_, boardLength_);
    if (castling_[0] == 0 && passedFile_ == 0 && halfMoves_ == 0 && moveNumber_ == 1) {
        out.Put(whiteToMove_ ? std::string_view(" w - - 0 1") : std::string_view(" b - - 0 1"));
        return {text_.data(), out.Length()};
    }
    out.Put(' ');
    out.Put(whiteToMove_ ? 'w' : 'b');
    out.Put(' ');
    if (castling_[0] == 0)
        out.Put('-');
    for (const char right : castling_)
        if (right != 0)
            out.Put(right);
    out.Put(' ');
    if (passedFile_ == 0) {
        out.Put('-');
    } else {
        out.Put(static_cast<char>('a' + passedFile_ - 1));
        out.Put(static_cast<char>('0' + passedRank_));
    }
    out.Put(' ');
    out.Put(halfMoves_);
    out.Put(' ');
    out.Put(moveNumber_);
    return {text_.data(), out.Length()};
}

} // namespace Kestrov
