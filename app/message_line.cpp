// Kestrov — a message as a line of text, for standard error or a console.

#include "message_line.h"

#include <algorithm>

namespace Kestrov {

namespace {

// Only C0 codes and DEL count; bytes from 0x80 up, as in UTF-8 names, pass through unquoted.
bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

std::string PathInMessage(NativeView path) {
    const std::string shown = Platform::PathForDisplay(path);
    // A name without a control character is returned as it is, its quotes and backslashes
    // included.
    if (std::none_of(shown.begin(), shown.end(),
                     [](char unit) { return IsControl(static_cast<unsigned char>(unit)); }))
        return shown;
    static constexpr char Digits[] = "01234567";
    std::string quoted = "'";
    for (const char unit : shown) {
        const auto byte = static_cast<unsigned char>(unit);
        switch (unit) {
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        // Quotes and backslashes are escaped only inside the quotes, so the quoted name reads back
        // without ambiguity.
        case '\'':
            quoted += "\\'";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        default:
            // Three octal digits: byte 0x1b gives 0, then (0x1b >> 3) & 7 = 3, then 0x1b & 7 = 3,
            // written as \033.
            if (IsControl(byte)) {
                quoted += '\\';
                quoted += Digits[byte >> 6];
                quoted += Digits[(byte >> 3) & 7];
                quoted += Digits[byte & 7];
            } else {
                quoted += unit;
            }
        }
    }
    return quoted + "'";
}

std::string MessageLine(NativeView path, std::string_view text) {
    std::string line = "kestrov: ";
    if (!path.empty())
        line += PathInMessage(path) + ": ";
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A CR LF pair becomes one blank and ++at skips its LF; a lone CR or LF is copied as it
        // is.
        if (text.substr(at, 2) == "\r\n") {
            line += ' ';
            ++at;
        } else {
            line += text[at];
        }
    }
    return line + "\n";
}

std::string MessageLine(NativeView path, const RunMessage& message) {
    // Text(" ") joins the message's lines with blanks before the line is built.
    return MessageLine(path, message.Text(" "));
}

} // namespace Kestrov
