// Kestrov — the conversion run: one position file in, one PGN file beside it.

#pragma once

#include "block_memory.h"
#include "converter.h"
#include "output_target.h"
#include "platform.h"
#include "run_report.h"
#include "run_services.h"

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string_view>

namespace Kestrov::Module1 {

// The output format, and block sizes that tests make small to cross block
// edges often. A block is what the reader thread hands the rules, or the
// rules the writer thread, at a time: large enough that handing over costs
// little beside the rules (under Wine each hand-over that wakes a thread is a
// few calls to its server), small enough that the few in flight stay a few MiB.
struct RunOptions {
    std::size_t inputBlock = HugePageBytes;
    std::size_t outputBlock = HugePageBlock;
    OutputFormat format = OutputFormat::Original;
    // Where the output goes; empty: the file beside the input.
    OutputMaker output = {};
};

// Converts the position file at `inputPath` into a ".PGN" file beside it,
// showing progress through `services`, and reports what happened. `stop`
// ends the run: every wait of it and of its reader and writer ends at once,
// except a call the system holds (a flush to a slow disk), which is waited
// for. The run's threads are joined, its files closed, and any temporary
// removed, by the time it returns; the caller shows the report's message and
// ends the program if it says so. A stop after the output began to be put in
// place reports it written.
RunReport ConvertFile(NativeView inputPath, RunServices& services, std::stop_token stop = {},
                      const RunOptions& options = {});

// The progress display's text before a run, and after a failed one.
inline constexpr std::string_view StartProgress = "0%";

// The report of a run that failed with `error` before or outside its
// conversion (no thread to run it on, say).
RunReport FailureReport(SystemError error);

// The output path for an input path: the folder as given, the file name
// upper-cased with its last four characters turned into ".PGN". Only
// meaningful for a name that ends in ".FEN" in any case.
NativeString OutputPathFor(NativeView path);

} // namespace Kestrov::Module1
