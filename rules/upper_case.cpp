// Kestrov — upper-casing file names, the same on every system.

#include "upper_case.h"

#include <algorithm>
#include <iterator>

namespace Kestrov {

namespace {

struct CaseMapping {
    char32_t from;
    char32_t to;
};

// SimpleUpper's binary search needs the included table sorted by `from`, ascending.
constexpr CaseMapping UpperMappings[] = {
#include "upper_case_table.inc"
};

// One decoded character: its code point and how many units it took. A unit
// that does not start a valid sequence decodes as itself with `valid` false.
struct Decoded {
    char32_t code;
    // Always 1 for an invalid unit, so a caller stepping by `units` resumes at the very next unit.
    std::size_t units;
    bool valid;
};

// `at` must be below text.size(). The checks match IsUtf8's, but a failure reports the lead alone:
// in C3 28 the C3 is invalid, and 0x28 then decodes as itself.
Decoded DecodeUtf8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1, true};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead >= 0xc2 && lead < 0xe0) {
        length = 2, code = lead & 0x1fu, minimum = 0x80;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3, code = lead & 0x0fu, minimum = 0x800;
    } else if (lead >= 0xf0 && lead < 0xf5) {
        length = 4, code = lead & 0x07u, minimum = 0x10000;
    } else {
        return {lead, 1, false};
    }
    // A lead whose sequence would run past the end of the text is invalid rather than read beyond
    // it.
    if (at + length > text.size())
        return {lead, 1, false};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80)
            return {lead, 1, false};
        code = (code << 6) | (next & 0x3fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF fail here, as in IsUtf8.
    if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code < 0xe000))
        return {lead, 1, false};
    return {code, length, true};
}

// One to four bytes by the size of `code`: below 0x80, below 0x800, below 0x10000, or above.
void EncodeUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

Decoded DecodeUtf16(std::u16string_view text, std::size_t at) {
    const char16_t unit = text[at];
    if (unit < 0xd800 || unit >= 0xe000)
        return {unit, 1, true};
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (unit < 0xdc00 && at + 1 < text.size() && text[at + 1] >= 0xdc00 && text[at + 1] < 0xe000)
        return {0x10000 + ((char32_t{unit} - 0xd800) << 10) + (char32_t{text[at + 1]} - 0xdc00), 2,
                true};
    return {unit, 1, false}; // a surrogate without its partner
}

// The inverse of DecodeUtf16's pairing: 0x1F600 less 0x10000 is 0xF600, whose top ten bits give
// D83D and low ten bits DE00.
void EncodeUtf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        out += static_cast<char16_t>(0xd800 + (code >> 10));
        out += static_cast<char16_t>(0xdc00 + (code & 0x3ff));
    }
}

} // namespace

// ASCII is mapped without the table; any other code point goes through lower_bound, which yields
// the first entry not below `c`, so `from` must still be compared for an exact hit.
char32_t SimpleUpper(char32_t c) {
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
    const auto found = std::lower_bound(
        std::begin(UpperMappings), std::end(UpperMappings), c,
        [](const CaseMapping& mapping, char32_t code) { return mapping.from < code; });
    return found != std::end(UpperMappings) && found->from == c ? found->to : c;
}

std::string UpperUtf8(std::string_view text) {
    std::string upper;
    // Only a hint: an upper case may take a different number of bytes than its lower case.
    upper.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = DecodeUtf8(text, at);
        // An undecodable byte is copied unchanged and counted as one unit, so a malformed name
        // keeps its bytes.
        if (decoded.valid)
            EncodeUtf8(upper, SimpleUpper(decoded.code));
        else
            upper += text[at];
        at += decoded.units;
    }
    return upper;
}

std::u16string UpperUtf16(std::u16string_view text) {
    std::u16string upper;
    upper.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = DecodeUtf16(text, at);
        if (decoded.valid)
            EncodeUtf16(upper, SimpleUpper(decoded.code));
        else
            upper += text[at];
        at += decoded.units;
    }
    return upper;
}

// Steps over at most `count` characters and stops at the end of the text, so the result never
// exceeds text.size(); for C3 A9 61 and a count of 1 it is 2.
std::size_t Utf8Units(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (; count > 0 && at < text.size(); --count)
        at += DecodeUtf8(text, at).units;
    return at;
}

// As Utf8Units over UTF-16: a surrogate pair counts as one character, a lone surrogate as one
// unit.
std::size_t Utf16Units(std::u16string_view text, std::size_t count) {
    std::size_t at = 0;
    for (; count > 0 && at < text.size(); --count)
        at += DecodeUtf16(text, at).units;
    return at;
}

} // namespace Kestrov
