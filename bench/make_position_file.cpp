// Kestrov — writes the benchmarks' realistic position file, for benchmarks
// that are scripts (the Wine one).
//
//   make_position_file FILE RECORDS   writes RECORDS records to FILE and
//       prints its size in bytes

#include "position_file.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_position_file FILE RECORDS\n", stderr);
        return 64;
    }
    const int records = std::atoi(argv[2]);
    if (records < 1) {
        std::fputs("make_position_file: RECORDS must be a positive number\n", stderr);
        return 64;
    }
    const std::int64_t size = Kestrov::Testing::WritePositionFile(argv[1], records);
    if (size < 0) {
        std::fprintf(stderr, "make_position_file: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(size));
    return 0;
}
