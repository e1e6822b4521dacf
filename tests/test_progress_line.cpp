// Kestrov — the progress line of a batch run, measured with the C library's
// own idea of a terminal's columns (wcwidth in the C.UTF-8 locale).

#include "check.h"
#include "progress_line.h"

#include <algorithm>
#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

using namespace Kestrov;

namespace {

bool UseUtf8Locale() {
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}

// The columns the C library gives a UTF-8 text, or -1 when it holds a
// character that is not printable.
int ColumnsOf(const std::string& text) {
    std::vector<wchar_t> wide(text.size() + 1);
    const std::size_t count = std::mbstowcs(wide.data(), text.c_str(), wide.size());
    if (count == static_cast<std::size_t>(-1))
        return -1;
    return wcswidth(wide.data(), count);
}

std::string Utf8(char32_t code) {
    std::string text;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

} // namespace

TEST_CASE("progress line: no character is narrower than the C library says") {
    if (!UseUtf8Locale())
        SKIP("no C.UTF-8 locale");
    for (char32_t code = 0x20; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code < 0xE000)
            continue;
        const int columns = wcwidth(static_cast<wchar_t>(code));
        if (columns > 0 && TerminalWidth(Utf8(code)) < static_cast<std::size_t>(columns))
            Testing::Fail(__FILE__, __LINE__,
                          Testing::Show(code) + " takes " + std::to_string(columns));
    }
}

TEST_CASE("progress line: it fits every width, the name kept at both ends") {
    if (!UseUtf8Locale())
        SKIP("no C.UTF-8 locale");
    const std::string names[] = {
        "set1.fen",
        "studies/a-collection-of-studies-with-a-rather-long-name.fen",
        "\xe6\xa3\x8b\xe8\xad\x9c\xe9\x9b\x86\xe5\x85\xa8\xe9\x9b\x86.fen", // CJK, 2 columns each
        "\xc3\xa9tude-\xf0\x9f\x90\xb4-\xe2\x99\x9e.fen", // é, a horse and a knight
        "bad\xe9name\x1b[31m\nred\r.fen",                 // Latin-1, an escape, line ends
    };
    for (const std::string& name : names) {
        for (int columns = 1; columns <= 100; ++columns) {
            const std::string line = ProgressLine(name, "42 %", 2, 12, columns);
            const std::string row = "'" + name + "' on " + std::to_string(columns) + " columns";
            const int width = ColumnsOf(line);
            CHECK_ROW(row, CHECK(width >= 0));                        // printable, valid UTF-8
            CHECK_ROW(row, CHECK(width <= std::max(columns - 3, 0))); // and "^C" fits after it
            CHECK_ROW(row, CHECK(columns < 7 || line.ends_with("42 %") ||
                                 line.ends_with("42 % (file 3 of 12)")));
        }
    }
    // A shortened name keeps its start and its end, and on a terminal of 30
    // columns or more at least 12 of its characters.
    const std::string name = names[1];
    for (int columns = 20; columns <= 100; ++columns) {
        const std::string line = ProgressLine(name, "42 %", 0, 1, columns);
        const std::size_t from = line.starts_with("kestrov: ") ? 9 : 0;
        const std::string shown = line.substr(from, line.rfind(": 42 %") - from);
        const std::size_t dots = shown.find("...");
        const std::string row = std::to_string(columns) + " columns: " + line;
        if (dots == std::string::npos) {
            CHECK_ROW(row, CHECK_EQ(shown, name));
            continue;
        }
        CHECK_ROW(row, CHECK(name.starts_with(shown.substr(0, dots))));
        CHECK_ROW(row, CHECK(name.ends_with(shown.substr(dots + 3))));
        CHECK_ROW(row, CHECK(columns < 30 || shown.size() - 3 >= 12));
    }
    // Where it fits, the line is whole.
    CHECK_EQ(ProgressLine("set1.fen", "42 %", 0, 1, 80),
             std::string("kestrov: set1.fen: 42 % (file 1 of 1)"));
}
