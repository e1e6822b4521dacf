// Kestrov — the conversion run: one position file in, one PGN file beside it.

#pragma once

#include "converter.h"
#include "platform.h"
#include "run_services.h"

#include <cstddef>
#include <cstdint>

namespace Kestrov::Module1 {

// How a run ended.
enum class RunEnd {
    Finished, // the output was written
    Failed,   // a message told the user why nothing was written
    Stopped,  // the program is ending (Exit, Esc); nothing was written
};

struct RunResult {
    RunEnd end;
    ExitStatus status;                  // what a batch run ends the program with
    std::uint64_t positionsLeftOut = 0; // standard format: position lines without a board
};

// The output format, and block sizes that tests make small to cross block
// edges often.
struct RunOptions {
    std::size_t inputBlock = std::size_t{256} << 10;
    std::size_t outputBlock = std::size_t{256} << 10;
    OutputFormat format = OutputFormat::Original;
};

// Converts the position file named by `inputPath` (double quotes allowed)
// into a ".PGN" file beside it, reporting progress and every failure through
// `services`. In batch mode every exit ends the program.
RunResult ConvertFile(NativeView inputPath, RunServices& services, const RunOptions& options = {});

// The output path for an input path with its quotes removed: the folder as
// given, the file name upper-cased with its last four characters turned into
// ".PGN". Only meaningful for a name that ends in ".FEN" in any case.
NativeString OutputPathFor(NativeView path);

} // namespace Kestrov::Module1
