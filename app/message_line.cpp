// Kestrov — a message as a line of text, for standard error or a console.

#include "message_line.h"

namespace Kestrov {

std::string MessageLine(NativeView path, std::string_view text) {
    std::string line = "kestrov: ";
    if (!path.empty())
        line += Platform::PathForDisplay(path) + ": ";
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.substr(at, 2) == "\r\n") {
            line += ' ';
            ++at;
        } else {
            line += text[at];
        }
    }
    return line + "\n";
}

} // namespace Kestrov
