// Kestrov — writes a whole file so that it is either replaced whole or left alone.

#pragma once

#include "system_error.h"

#include <string_view>

#include <QString>

namespace Kestrov {

// Writes `data` to a new temporary file in the target's folder, checks every
// write, flushes it to disk and renames it over `path`. On any failure the
// temporary is removed and an existing file at `path` stays as it was. A
// symbolic link at `path` is replaced, never written through.
SystemError WriteFileReplacing(const QString& path, std::string_view data);

} // namespace Kestrov
