// Kestrov — a failure as the operating system reports it.

#pragma once

#include <QString>

namespace Kestrov {

struct SystemError {
    int code = 0;        // the system's own number (errno on POSIX)
    QString description; // the system's own text for it

    bool failed() const { return code != 0; }
};

// The error of the last failed C library or POSIX call (errno).
SystemError LastSystemError();

// The error with this errno-style code.
SystemError SystemErrorOf(int code);

} // namespace Kestrov
