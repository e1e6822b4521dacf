// Kestrov — what tests and benchmarks need to start the built program.

#include "child_process.h"

#include <string_view>

extern char** environ;

namespace Kestrov::Testing {

// Every entry is copied except those naming a display or a Qt platform. The match includes the
// '=', so an entry such as DISPLAYX=1 is kept.
std::vector<std::string> EnvironmentWithoutDisplay() {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
            !text.starts_with("QT_QPA_PLATFORM="))
            kept.emplace_back(text);
    }
    return kept;
}

// Non-const data() gives the writable char* that exec-style calls take, and the trailing null ends
// the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace Kestrov::Testing
