// Kestrov — runs every registered test case of one executable.

#include "check.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace Kestrov::Testing {

namespace {

// One registered test case: its name, kept as the pointer it was registered with, and the callable
// that runs it.
struct Case {
    const char* name;
    std::function<void()> body;
};

// A function-local static is built on its first call, so Register calls made from static
// initializers in other translation units find the vector ready, whatever order those initializers
// run in.
std::vector<Case>& Cases() {
    static std::vector<Case> cases;
    return cases;
}

// Fail appends the row label to each failure while it is non-empty. The counter on the next line
// counts Fail calls since main reset it for the current case.
std::string currentRow;
int failuresInCase = 0;

// Keeps printable ASCII as is and writes every other unit, plus backslash and double quote, as \x
// with at least two hex digits. For example, a tab gives \x09 and a UTF-16 unit 0x263A gives
// \x263a.
template <typename Unit> std::string ShowUnits(std::basic_string_view<Unit> text) {
    std::string shown = "\"";
    for (const Unit unit : text) {
        // Converting through the unsigned type first turns a negative char such as 0xE9 into 0xe9
        // instead of a sign-extended value.
        const auto value =
            static_cast<unsigned long>(static_cast<std::make_unsigned_t<Unit>>(unit));
        if (value >= 0x20 && value < 0x7f && value != '\\' && value != '"') {
            shown += static_cast<char>(value);
        } else {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\x%02lx", value);
            shown += escaped;
        }
    }
    return shown + "\"";
}

} // namespace

void Register(const char* name, std::function<void()> body) {
    Cases().push_back({name, std::move(body)});
}

// A failure does not stop the case; it is counted and printed, so one case can report several
// failures.
void Fail(const char* file, int line, const std::string& what) {
    ++failuresInCase;
    std::printf("  %s:%d: %s%s%s\n", file, line, what.c_str(),
                currentRow.empty() ? "" : "\n    row: ", currentRow.c_str());
}

std::string Show(std::string_view text) {
    return ShowUnits(text);
}
std::string Show(std::u16string_view text) {
    return ShowUnits(text);
}
std::string Show(std::wstring_view text) {
    return ShowUnits(text);
}

// Saving the outer row lets nested CurrentRow objects restore it in reverse order as they are
// destroyed.
CurrentRow::CurrentRow(std::string_view name) : previous_(currentRow) {
    currentRow = name;
}
CurrentRow::~CurrentRow() {
    currentRow = previous_;
}

} // namespace Kestrov::Testing

int main() {
    using namespace Kestrov::Testing;
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    for (const Case& testCase : Cases()) {
        failuresInCase = 0;
        currentRow.clear();
        std::printf("%s\n", testCase.name);
        // The name is flushed before the body runs, so it shows even if the case ends the process.
        std::fflush(stdout);
        try {
            testCase.body();
        } catch (const SkipCase& skip) {
            std::printf("SKIP   : %s: %s\n", testCase.name, skip.reason.c_str());
            ++skipped;
            // A skipped case counts neither as passed nor as failed, even if it recorded failures
            // before throwing SkipCase.
            continue;
        } catch (const AbortCase&) {
        } catch (const std::exception& error) {
            // An AbortCase ends the body with its recorded failures still counted. Any other
            // std::exception adds one more failure.
            Fail(__FILE__, __LINE__, std::string("exception: ") + error.what());
        }
        if (failuresInCase == 0) {
            ++passed;
        } else {
            std::printf("FAIL!  : %s\n", testCase.name);
            ++failed;
        }
    }
    std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
    // The exit status is 1 when any case failed; skips alone still give 0.
    return failed == 0 ? 0 : 1;
}
