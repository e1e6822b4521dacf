// Kestrov — a program that links the converter rules and nothing else: it
// builds only while the rules make no call into the platform layer or the
// run. It converts a few lines, split as a run splits them, and checks the
// text.

#include "converter.h"
#include "line_splitter.h"
#include "upper_case.h"

#include <cstdio>
#include <string_view>

int main() {
    using namespace Kestrov;
    ConverterValues values;
    ResetConverter(values);
    LineSplitter splitter;
    const auto onLine = [&](std::string_view line) { ApplyRules(values, line); };
    constexpr std::string_view Input =
        "[Event \"E\"]\r\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    if (!splitter.Split(Input, onLine) || !splitter.End(onLine))
        return 1;
    const bool converted = values.pgnText.Pending().starts_with("[Event \"E\"]\r\n") &&
                           values.pgnText.Pending().find("[FEN ") != std::string_view::npos;
    const bool upperCased = UpperCase(std::string_view("a.fen")) == "A.FEN";
    if (!converted || !upperCased) {
        std::fputs("the rules alone converted the lines otherwise\n", stderr);
        return 1;
    }
    return 0;
}
