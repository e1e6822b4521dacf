// Kestrov — a failure as the operating system reports it.

#include "system_error.h"

#include <cerrno>
#include <cstring>

namespace Kestrov {

SystemError SystemErrorOf(int code) {
    // strerror is safe here: the program has one thread.
    return {code, QString::fromLocal8Bit(std::strerror(code))};
}

SystemError LastSystemError() {
    // A failing call that left errno unset still has to report a failure.
    return SystemErrorOf(errno != 0 ? errno : EIO);
}

} // namespace Kestrov
