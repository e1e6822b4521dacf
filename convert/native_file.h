// Kestrov — opening files by their Unicode path on every platform.

#pragma once

#include <cstdio>

#include <QString>

namespace Kestrov {

// std::fopen with a path that may hold any characters the platform allows.
std::FILE* OpenFile(const QString& path, const char* mode);

} // namespace Kestrov
