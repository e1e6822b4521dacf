// Kestrov — text for a person or a script on Windows.

#include "console_text.h"
#include "windows_extras.h"

#include <algorithm>
#include <climits>

namespace Kestrov::Platform {

// Writes UTF-8 text to a standard stream on Windows, choosing the path by the handle. A console
// gets the text as UTF-16 through WriteConsoleW. Anything else gets it with CR LF line ends,
// converted to the console's output code page and written with WriteFile. Both paths write in
// chunks and resume after partial writes, and they stop with the system's error once a write fails
// or takes nothing.
UINT TextCodePage() {
    const UINT console = GetConsoleOutputCP();
    // GetConsoleOutputCP gives 0 when the process has no console, so the OEM code page is used
    // then.
    return console != 0 ? console : GetOEMCP();
}

std::string InCodePage(std::string_view utf8, UINT codePage) {
    if (codePage == CP_UTF8)
        return std::string(utf8);
    const std::wstring wide = WideFromUtf8(utf8);
    if (wide.empty())
        return {};
    // Capping the count at INT_MAX / 4 keeps the measured byte count within an int; text past the
    // cap is dropped.
    const int length = static_cast<int>(std::min<std::size_t>(wide.size(), INT_MAX / 4));
    // This first call, with no buffer, only measures; the second one fills the string.
    const int bytes =
        WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) // a code page the system does not know: the text as it is
        return std::string(utf8);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

std::string WithCrLf(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    // Starting from '\0' lets a leading "\n" get its CR. For example, "a\nb\r\n" becomes
    // "a\r\nb\r\n", and the CR already there is not doubled.
    char previous = '\0';
    for (const char unit : text) {
        if (unit == '\n' && previous != '\r')
            lines += '\r';
        lines += unit;
        previous = unit;
    }
    return lines;
}

HANDLE StandardHandle(StandardStream stream) {
    return GetStdHandle(stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

namespace {

// The error of a write that the system refused, or that took nothing.
SystemError WriteFailure() {
    // A write that took nothing may leave ERROR_SUCCESS, which would read as no error, so a write
    // fault is reported instead.
    const DWORD error = GetLastError();
    return SystemErrorOf(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
}

} // namespace

SystemError WriteText(HANDLE handle, std::string_view utf8) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return {};
    if (IsConsole(handle)) {
        const std::wstring wide = WideFromUtf8(utf8);
        std::wstring_view left = wide;
        while (!left.empty()) {
            DWORD written = 0;
            const DWORD count = static_cast<DWORD>(std::min<std::size_t>(left.size(), 16384));
            // Treating zero written as a failure keeps this loop from spinning on a handle that
            // accepts nothing.
            if (!WriteConsoleW(handle, left.data(), count, &written, nullptr) || written == 0)
                return WriteFailure();
            left.remove_prefix(written);
        }
        return {};
    }
    // CR is added before conversion, so each code page encodes it.
    const std::string bytes = InCodePage(WithCrLf(utf8), TextCodePage());
    std::string_view left = bytes;
    while (!left.empty()) {
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(left.size(), 1u << 20));
        if (!WriteFile(handle, left.data(), count, &written, nullptr) || written == 0)
            return WriteFailure();
        left.remove_prefix(written);
    }
    return {};
}

bool ConsoleReadsSequences(HANDLE handle) {
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode))
        return false;
    // SetConsoleMode is only tried when the flag is off; its success means the console now reads
    // sequences.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

} // namespace Kestrov::Platform
