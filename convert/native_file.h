// Kestrov — file paths: opening files by their Unicode path, finding the name.

#pragma once

#include <cstdio>

#include <QString>

namespace Kestrov {

// std::fopen with a path that may hold any characters the platform allows.
std::FILE* OpenFile(const QString& path, const char* mode);

// Where the file name starts in `path`: just after its last folder separator
// ("/", and on Windows "\\" too), or 0 for a bare name.
qsizetype FileNameStart(const QString& path);

} // namespace Kestrov
