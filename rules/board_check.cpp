// Kestrov — whether the first field of a line is a board.

#include "board_check.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kestrov {

namespace {

// What each character stands for in a board: the number of squares of a
// digit from 1 to 8 or of a piece letter, and whether it is a digit or the
// "/" between ranks; 0 for any other character.
constexpr std::uint8_t SquareBits = 0x0f;
constexpr std::uint8_t DigitBit = 0x10;
constexpr std::uint8_t SlashBit = 0x20;
constexpr std::array<std::uint8_t, 256> BoardCharacter = [] {
    std::array<std::uint8_t, 256> info{};
    for (int digit = 1; digit <= 8; ++digit)
        info[static_cast<std::size_t>('0' + digit)] = static_cast<std::uint8_t>(digit | DigitBit);
    for (const char piece : std::string_view("pnbrqkPNBRQK"))
        info[static_cast<unsigned char>(piece)] = 1;
    info['/'] = SlashBit;
    return info;
}();

} // namespace

#if defined(__SSE2__)
// Checks the board copied to `board`, sixteen bytes at a time, where the
// bytes after `length` up to a multiple of sixteen may hold anything. Every
// byte must be a piece letter, a digit 1-8 or a "/"; at each "/" the squares
// so far must fill the ranks so far; there must be seven "/" and 64 squares.
// `adjacentDigits` tells whether two digits stand side by side.
bool IsBoardSse2(const char* board, std::size_t length, bool& adjacentDigits) {
    // Each byte counts: a digit its empty squares, a piece one square, a "/"
    // minus eight. Their running sum is the squares of the rank so far: on a
    // board, from 1 to 8 after a square and 0 after a "/". A first step out
    // of that range leads to 9 to 16, or to -8 to -1 (248 to 255 as a byte),
    // so no sum that went round can pass, and one comparison checks every
    // rank: the running sums are 8 at most, and 8 at the end.
    const __m128i zero = _mm_setzero_si128();
    const __m128i sixteen = _mm_set1_epi8(16);
    // Spreads the last byte of x over all sixteen.
    const auto last = [](__m128i x) {
        x = _mm_unpackhi_epi8(x, x);
        x = _mm_shufflehi_epi16(x, 0xff);
        return _mm_shuffle_epi32(x, 0xff);
    };
    // Each byte the sum of itself and those before it.
    const auto runningSum = [](__m128i x) {
        x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        return _mm_add_epi8(x, _mm_slli_si128(x, 8));
    };
    __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i end = _mm_set1_epi8(static_cast<char>(length));
    __m128i rankBefore = zero;  // the running sum before this block, in every byte
    __m128i digitBefore = zero; // whether the last byte before this block is a digit
    __m128i slashes = zero;     // "/" counted in each of the sixteen bytes
    __m128i wrong = zero;       // a byte that is none of the board's
    __m128i over = zero;        // a running sum above 8
    __m128i adjacent = zero;
    for (std::size_t at = 0; at < length; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(board + at));
        const __m128i inside = _mm_cmplt_epi8(index, end);
        const __m128i slash = _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')), inside);
        const __m128i value = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
        const __m128i digit = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi8(value, zero), _mm_cmplt_epi8(value, _mm_set1_epi8(9))),
            inside);
        // The piece letters in lower case: b, k, n, and p to r.
        const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        const __m128i pToR = _mm_cmpeq_epi8(
            _mm_subs_epu8(_mm_sub_epi8(lower, _mm_set1_epi8('p')), _mm_set1_epi8(2)), zero);
        const __m128i piece = _mm_and_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('b')),
                                      _mm_cmpeq_epi8(lower, _mm_set1_epi8('k'))),
                         _mm_or_si128(_mm_cmpeq_epi8(lower, _mm_set1_epi8('n')), pToR)),
            inside);
        wrong = _mm_or_si128(
            wrong, _mm_andnot_si128(_mm_or_si128(_mm_or_si128(slash, digit), piece), inside));
        const __m128i counts = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(digit, value), _mm_and_si128(piece, _mm_set1_epi8(1))),
            _mm_and_si128(slash, _mm_set1_epi8(-8)));
        const __m128i rank = _mm_add_epi8(runningSum(counts), rankBefore);
        over = _mm_or_si128(over, _mm_subs_epu8(rank, _mm_set1_epi8(8)));
        slashes = _mm_sub_epi8(slashes, slash);
        adjacent = _mm_or_si128(
            adjacent, _mm_and_si128(digit, _mm_or_si128(_mm_slli_si128(digit, 1), digitBefore)));
        rankBefore = last(rank);
        digitBefore = _mm_srli_si128(digit, 15);
        index = _mm_add_epi8(index, sixteen);
    }
    adjacentDigits = _mm_movemask_epi8(adjacent) != 0;
    const __m128i slashTotal = _mm_sad_epu8(slashes, zero); // in each half
    return _mm_movemask_epi8(wrong) == 0 &&
           _mm_movemask_epi8(_mm_cmpeq_epi8(over, zero)) == 0xffff &&
           (_mm_cvtsi128_si32(rankBefore) & 0xff) == 8 &&
           _mm_cvtsi128_si32(slashTotal) + _mm_extract_epi16(slashTotal, 4) == 7;
}
#endif

// The same, one byte at a time: `low` holds 0xff once a byte is none of the
// board's; at each "/" the squares so far must end a rank, counted from the
// start without a reset.
bool IsBoardBytewise(const char* board, std::size_t length, bool& adjacentDigits) {
    std::uint8_t low = 0;
    unsigned mismatch = 0;
    unsigned slashes = 0;
    unsigned squares = 0;
    std::uint8_t digits = 0; // two digits side by side: DigitBit
    std::uint8_t previous = 0;
    for (std::size_t at = 0; at < length; ++at) {
        const std::uint8_t info = BoardCharacter[static_cast<unsigned char>(board[at])];
        const unsigned slash = (info & SlashBit) >> 5;
        low |= static_cast<std::uint8_t>(info - 1);
        slashes += slash;
        mismatch |= (squares ^ (slashes << 3)) & (0u - slash);
        squares += info & SquareBits;
        digits |= info & previous;
        previous = info;
    }
    adjacentDigits = (digits & DigitBit) != 0;
    return (low & 0x80) == 0 && mismatch == 0 && slashes == 7 && squares == 64;
}

bool IsBoard(const char* board, std::size_t length, bool& adjacentDigits) {
#if defined(__SSE2__)
    return IsBoardSse2(board, length, adjacentDigits);
#else
    return IsBoardBytewise(board, length, adjacentDigits);
#endif
}

BoardFault FaultOf(std::string_view field) {
    int ranks = 1;
    int files = 0;
    for (const char c : field) {
        const std::uint8_t info = BoardCharacter[static_cast<unsigned char>(c)];
        if (info == 0)
            return BoardFault::NotAPiece;
        if (info & SlashBit) {
            if (files != 8)
                return BoardFault::NotEightSquares;
            if (++ranks > 8)
                return BoardFault::NotEightRanks;
            files = 0;
        }
        files += info & SquareBits;
        if (files > 8)
            return BoardFault::NotEightSquares;
    }
    return files != 8 ? BoardFault::NotEightSquares : BoardFault::NotEightRanks;
}

} // namespace Kestrov
