// Kestrov — upper-casing file names, the same on every system.
//
// Each character maps to its simple (one-to-one) upper case from the Unicode
// tables, as Windows does for file names: "é" becomes "É", "ß" stays "ß".
// Names are UTF-8 bytes or UTF-16; a byte or unit that does not decode is
// kept as it is.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Kestrov {

// The simple upper case of one code point; itself when it has none.
char32_t SimpleUpper(char32_t c);

std::string UpperUtf8(std::string_view text);
std::u16string UpperUtf16(std::u16string_view text);

// How many code units the first `count` characters of `text` take; a unit
// that does not decode counts as one character.
std::size_t Utf8Units(std::string_view text, std::size_t count);
std::size_t Utf16Units(std::u16string_view text, std::size_t count);

// The same for the system's own code unit (bytes, or 16-bit units on Windows).
template <typename Char> std::basic_string<Char> UpperCase(std::basic_string_view<Char> text) {
    static_assert(sizeof(Char) == 1 || sizeof(Char) == 2);
    if constexpr (sizeof(Char) == 1) {
        const std::string upper =
            UpperUtf8({reinterpret_cast<const char*>(text.data()), text.size()});
        return {reinterpret_cast<const Char*>(upper.data()), upper.size()};
    } else {
        const std::u16string upper =
            UpperUtf16({reinterpret_cast<const char16_t*>(text.data()), text.size()});
        return {reinterpret_cast<const Char*>(upper.data()), upper.size()};
    }
}

template <typename Char>
std::size_t CharacterUnits(std::basic_string_view<Char> text, std::size_t count) {
    static_assert(sizeof(Char) == 1 || sizeof(Char) == 2);
    if constexpr (sizeof(Char) == 1)
        return Utf8Units({reinterpret_cast<const char*>(text.data()), text.size()}, count);
    else
        return Utf16Units({reinterpret_cast<const char16_t*>(text.data()), text.size()}, count);
}

} // namespace Kestrov
