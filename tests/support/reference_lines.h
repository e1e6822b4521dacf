// Kestrov — the lines of a text, split as plainly as possible, to check the
// program's own splitting against.

#pragma once

#include <string_view>
#include <vector>

namespace Kestrov::Testing {

// CR LF, a lone LF and a lone CR each end a line; a last line without a
// terminator is a line too.
inline std::vector<std::string_view> ReferenceLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find_first_of("\r\n");
        lines.push_back(bytes.substr(0, end));
        if (end == std::string_view::npos)
            break;
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        bytes.remove_prefix(end + (crLf ? 2 : 1));
    }
    return lines;
}

} // namespace Kestrov::Testing
