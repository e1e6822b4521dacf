// Kestrov — writes a realistic set of legal problems for the reader tests,
// and what a reader must find in it.
//
//   make_problem_set FILE EXPECTED RECORDS   writes RECORDS legal problems to
//       FILE, and to EXPECTED one line per record: Event|White|FEN

#include "position_file.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make_problem_set FILE EXPECTED RECORDS\n", stderr);
        return 64;
    }
    const int records = std::atoi(argv[3]);
    return records > 0 && Kestrov::Testing::WriteProblemFile(argv[1], argv[2], records) ? 0 : 1;
}
