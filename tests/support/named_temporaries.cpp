// Kestrov — a library that a test preloads into a program (LD_PRELOAD) to
// make every folder look like one on a file system without unnamed files
// (vfat, exFAT, CIFS): an open with O_TMPFILE fails with EOPNOTSUPP, as it
// does there, so the program's temporaries have names from the start.
//
// With KESTROV_TEST_HOLD_LOCK naming a FIFO, the program's first waiting
// exclusive lock (flock with LOCK_EX) waits before it is taken: the FIFO is
// opened for reading, which the test sees when its own open for writing
// succeeds, and read until the test closes its end. The test acts in that
// moment, just before the lock.

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);
using FlockFunction = int (*)(int, int);

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// As the C library reads it: a mode follows the flags only for these.
bool TakesMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool Refused(int flags) {
    if ((flags & O_TMPFILE) != O_TMPFILE)
        return false;
    errno = EOPNOTSUPP;
    return true;
}

void HoldFirstLock() {
    static std::atomic<bool> held{false};
    const char* fifo = std::getenv("KESTROV_TEST_HOLD_LOCK");
    if (!fifo || held.exchange(true))
        return;
    static const auto open = Next<OpenFunction>("open");
    const int end = open(fifo, O_RDONLY | O_CLOEXEC);
    if (end < 0)
        return;
    char byte;
    while (::read(end, &byte, 1) > 0) {
    }
    ::close(end);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    static const auto next = Next<OpenFunction>("open");
    return Refused(flags) ? -1 : next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    static const auto next = Next<OpenFunction>("open64");
    return Refused(flags) ? -1 : next(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    static const auto next = Next<OpenAtFunction>("openat");
    return Refused(flags) ? -1 : next(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    static const auto next = Next<OpenAtFunction>("openat64");
    return Refused(flags) ? -1 : next(folder, path, flags, mode);
}

int flock(int file, int operation) {
    if (operation == LOCK_EX)
        HoldFirstLock();
    static const auto next = Next<FlockFunction>("flock");
    return next(file, operation);
}

} // extern "C"
