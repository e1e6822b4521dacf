// Kestrov tests — holds a program for a while after it has drawn a progress
// line on standard error, so that a test can type Ctrl+C while the line is
// on the screen. Loaded with LD_PRELOAD; it takes the place of fwrite.

#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

extern "C" std::size_t fwrite(const void* data, std::size_t size, std::size_t count,
                              std::FILE* stream) {
    using Fwrite = std::size_t (*)(const void*, std::size_t, std::size_t, std::FILE*);
    static const auto next = reinterpret_cast<Fwrite>(dlsym(RTLD_NEXT, "fwrite"));
    const std::size_t written = next(data, size, count, stream);
    const std::size_t bytes = size * count;
    // A progress line: "... 42 % (file 1 of 3)" or "...: 42 %".
    if (stream == stderr && bytes > 0 && memmem(data, bytes, " %", 2) != nullptr)
        sleep(60); // a signal ends it
    return written;
}
