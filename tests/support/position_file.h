// Kestrov — a large, realistic position file.

#pragma once

#include <cstdint>
#include <string>

namespace Kestrov::Testing {

// Writes `records` records to `path`, each an Event line, a Site line, a White
// or Black marker line, a position and an empty line, all ending in CR LF.
// Returns the file's size in bytes, or -1 when it cannot be written.
std::int64_t WritePositionFile(const std::string& path, int records);

// Writes one position line of `bytes` bytes ("8/" repeated) with no line end.
// Returns the file's size in bytes, or -1 when it cannot be written.
std::int64_t WriteOneLineFile(const std::string& path, std::int64_t bytes);

} // namespace Kestrov::Testing
