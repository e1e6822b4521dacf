// Kestrov — finding the first of a few given bytes: sixteen bytes at a time
// where the processor can compare them at once (SSE2), eight at a time on
// other little-endian processors, and one at a time on big-endian ones.
//
// The searches are inline, not calls to the C library's memchr: the rules
// search every line of the input a few times, a line is short, so the call
// costs about as much as the search, and the C runtime of the Windows
// program (msvcrt, as Wine provides it) looks at one byte at a time.

#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kestrov {

// The first byte in [begin, end) that is one of `Wanted`, or end, eight
// bytes at a time where the processor is little-endian.
template <char... Wanted> const char* FindAnyPortable(const char* begin, const char* end) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    if constexpr (std::endian::native == std::endian::little) {
        // A byte of x is zero where the word holds a wanted byte; the lowest
        // byte this flags is always a true one, which is all that is asked for.
        const auto zeroBytes = [](std::uint64_t x) { return (x - Ones) & ~x & Highs; };
        while (end - begin >= 8) {
            std::uint64_t word;
            std::memcpy(&word, begin, sizeof word);
            const std::uint64_t found =
                (zeroBytes(word ^ (Ones * static_cast<unsigned char>(Wanted))) | ...);
            if (found)
                return begin + (std::countr_zero(found) >> 3);
            begin += 8;
        }
    }
    while (begin < end && ((*begin != Wanted) && ...))
        ++begin;
    return begin;
}

#if defined(__SSE2__)
// Sixteen bytes at a time: every x86-64 processor has SSE2.
template <char... Wanted> const char* FindAnySse2(const char* begin, const char* end) {
    while (end - begin >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        const __m128i matches = (_mm_cmpeq_epi8(bytes, _mm_set1_epi8(Wanted)) | ...);
        if (const int found = _mm_movemask_epi8(matches); found != 0)
            return begin + std::countr_zero(static_cast<unsigned>(found));
        begin += 16;
    }
    return FindAnyPortable<Wanted...>(begin, end);
}
#endif

template <char... Wanted> const char* FindAny(const char* begin, const char* end) {
#if defined(__SSE2__)
    return FindAnySse2<Wanted...>(begin, end);
#else
    return FindAnyPortable<Wanted...>(begin, end);
#endif
}

// True when `text` holds one of `Wanted`.
template <char... Wanted> bool HoldsAny(std::string_view text) {
    const char* const end = text.data() + text.size();
    return FindAny<Wanted...>(text.data(), end) != end;
}

// True when `text` holds `First` followed at once by `Second`.
template <char First, char Second> bool HoldsPair(std::string_view text) {
    if (text.size() < 2)
        return false;
    const char* at = text.data();
    const char* const last = text.data() + text.size() - 1; // a pair starts before it
#if defined(__SSE2__)
    // Sixteen places at a time, each byte beside the one after it; a line
    // with many `First` bytes and no pair is read once.
    for (; last - at >= 16; at += 16) {
        const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i seconds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(firsts, _mm_set1_epi8(First)) &
                              _mm_cmpeq_epi8(seconds, _mm_set1_epi8(Second))) != 0)
            return true;
    }
#endif
    for (at = FindAny<First>(at, last); at != last; at = FindAny<First>(at + 1, last)) {
        if (at[1] == Second)
            return true;
    }
    return false;
}

// True when every byte of `text` is printable ASCII (0x20 to 0x7e) and none
// is one of `Excluded`: sixteen bytes at a time where the processor can
// compare them at once, the last block read where it ends (so that it may
// overlap the one before it, and no byte outside the text is read).
template <char... Excluded> bool AllPrintableAscii(std::string_view text) {
    const char* const at = text.data();
    const std::size_t size = text.size();
#if defined(__SSE2__)
    // A byte of 0x80 or more is negative as a signed one, so one comparison
    // finds it with the control characters.
    const auto plain = [](__m128i bytes) {
        const __m128i excluded = (_mm_cmpeq_epi8(bytes, _mm_set1_epi8(Excluded)) | ...);
        const __m128i wrong =
            _mm_andnot_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1f)), _mm_set1_epi8(-1)) |
            _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7f)) | excluded;
        return _mm_movemask_epi8(wrong) == 0;
    };
    const auto load = [at](std::size_t from) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + from));
    };
    if (size >= 16) {
        for (std::size_t from = 0; from + 16 < size; from += 16)
            if (!plain(load(from)))
                return false;
        return plain(load(size - 16));
    }
    if (size >= 8) {
        const auto eight = [at](std::size_t from) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + from));
        };
        return plain(_mm_unpacklo_epi64(eight(0), eight(size - 8)));
    }
#endif
    for (std::size_t i = 0; i < size; ++i) {
        const char c = at[i];
        if (c < 0x20 || c > 0x7e || ((c == Excluded) || ...))
            return false;
    }
    return true;
}

// The first CR or LF in [begin, end), or end.
inline const char* FindLineEnd(const char* begin, const char* end) {
    return FindAny<'\n', '\r'>(begin, end);
}
inline const char* FindLineEndPortable(const char* begin, const char* end) {
    return FindAnyPortable<'\n', '\r'>(begin, end);
}

} // namespace Kestrov
