// Kestrov tests — holds a program after it has drawn a progress line on
// standard error, so that a test can type Ctrl+C or resize the terminal
// while the line is on the screen. Loaded with LD_PRELOAD; it takes the
// place of fwrite. With HOLD_AFTER_PROGRESS naming a FIFO, the first line is
// held until the test has opened the FIFO for writing and closed it again,
// and the others not at all; otherwise each is held for a minute, which a
// signal ends.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count,
                              std::FILE* stream) {
    using Fwrite = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);
    static const auto next = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
    const std::size_t written = next(data, size, count, stream);
    const std::size_t bytes = size * count;
    // A progress line: "... 42 % (file 1 of 3)" or "...: 42 %".
    if (stream != stderr || bytes == 0 || memmem(data, bytes, " %", 2) == nullptr)
        return written;
    std::fflush(stream);
    const char* fifo = std::getenv("HOLD_AFTER_PROGRESS");
    if (!fifo) {
        sleep(60);
        return written;
    }
    static bool held = false;
    const int end = held ? -1 : open(fifo, O_RDONLY | O_CLOEXEC);
    held = true;
    if (end < 0)
        return written;
    char byte;
    while (read(end, &byte, 1) > 0) {
    }
    close(end);
    return written;
}
