// Kestrov — the text of a line as UTF-8.

#include "text_encoding.h"

#include <cstdint>
#include <cstring>

namespace Kestrov {

namespace {

// The characters of Windows-1252's 0x80-0x9f; 0 where it has none (read as
// a blank).
constexpr char16_t High[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

} // namespace

// Returns false at the first byte that cannot belong to a valid sequence, so an empty view counts
// as valid and a short ASCII tail is checked byte by byte.
bool IsUtf8(std::string_view text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    // ASCII, the most common text, eight bytes at a time.
    while (end - at >= 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, at, 8);
        // A set top bit in any of the eight bytes means a non-ASCII byte; `at` stays at the start
        // of those eight so the loop below checks them one at a time.
        if ((eight & 0x8080808080808080u) != 0)
            break;
        at += 8;
    }
    while (at != end) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        const unsigned char lead = *at;
        std::size_t more = 0;
        std::uint32_t low = 0; // the least code point of that length
        std::uint32_t code = 0;
        // Leads 0xc0 and 0xc1 could only give overlong forms below 0x80, and leads above 0xf4
        // could only give code points past U+10FFFF, so both fall to the else branch.
        if (lead >= 0xc2 && lead <= 0xdf) {
            more = 1, low = 0x80, code = lead & 0x1fu;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            more = 2, low = 0x800, code = lead & 0x0fu;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            more = 3, low = 0x10000, code = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence needs more + 1 bytes from `at`: a lead of 0xe2 with only two bytes left is
        // truncated.
        if (static_cast<std::size_t>(end - at) <= more)
            return false;
        for (std::size_t i = 1; i <= more; ++i) {
            if ((at[i] & 0xc0) != 0x80)
                return false;
            code = code << 6 | (at[i] & 0x3fu);
        }
        // E0 80 80 decodes to 0, under the 0x800 minimum, so it is overlong; ED A0 80 decodes to
        // 0xD800, a surrogate.
        if (code < low || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        at += more + 1;
    }
    return true;
}

void AppendWindows1252AsUtf8(std::string& out, std::string_view text) {
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        char32_t code = c;
        // Only 0x80-0x9f differ from Latin-1; every other byte is its own code point, and a zero
        // table entry becomes U+0020.
        if (c >= 0x80 && c < 0xa0)
            code = High[c - 0x80] != 0 ? High[c - 0x80] : U' ';
        // No code here exceeds 0xffff, so three bytes suffice; 0xe9 gives 0xc3 0xa9.
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
}

} // namespace Kestrov
