// Kestrov — the system's errors as SystemError, for the POSIX platform files.

#pragma once

#include "platform.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace Kestrov::Platform {

inline SystemError ErrorOf(int code) {
    // strerror_r in its GNU form: the text may or may not land in the buffer.
    char buffer[256] = {};
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return {code, text ? std::string(text) : std::string()};
}

inline SystemError LastError() {
    // A failing call that left errno unset still has to report a failure.
    return ErrorOf(errno != 0 ? errno : EIO);
}

inline int Descriptor(const File& file) {
    return static_cast<int>(file.Handle());
}

} // namespace Kestrov::Platform
