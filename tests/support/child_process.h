// Kestrov — what tests and benchmarks need to start the built program.

#pragma once

#include <string>
#include <vector>

namespace Kestrov::Testing {

// The environment of a shell with no display at all: no DISPLAY, no
// WAYLAND_DISPLAY, no platform chosen for Qt.
std::vector<std::string> EnvironmentWithoutDisplay();

// The argv or envp form of a list of texts, ending in a null pointer. The
// pointers stay valid while `texts` is unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts);

} // namespace Kestrov::Testing
