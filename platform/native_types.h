// Kestrov — the types every layer shares with the system: paths in the
// system's own code units and failures as the system reports them.
//
// Header only, so that code without system calls (the converter rules) can
// use them without linking the platform layer.

#pragma once

#include "native_char.h"

#include <string>
#include <string_view>

namespace Kestrov {

// A path exactly as the system names it: bytes on POSIX, UTF-16 on Windows.
using NativeString = std::basic_string<NativeChar>;
using NativeView = std::basic_string_view<NativeChar>;

// A failure as the system reports it: its own number and its own text (UTF-8).
struct [[nodiscard]] SystemError {
    int code = 0;
    std::string description;

    bool Failed() const { return code != 0; }
};

} // namespace Kestrov
