// Kestrov — the blanks of a line: a space or a tab.

#pragma once

#include <string_view>

namespace Kestrov {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The text without the blanks around it.
inline std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace Kestrov
