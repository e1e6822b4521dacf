// Kestrov — what a conversion run reports when it returns.

#pragma once

#include "left_out.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Kestrov {

enum class MessageIcon { Critical, Exclamation };

// A modal message for the user: the front end shows it its own way.
struct RunMessage {
    std::string text; // UTF-8; lines separated by CR LF
    MessageIcon icon;
};

enum class RunOutcome {
    Written,          // the output file was written
    NothingToConvert, // nothing recognised; no output written
    WrongExtension,   // the path does not end in ".FEN"
    Failed,           // a run-time failure, reported as "Error ..."
    Stopped,          // the program is ending (Exit, Esc); nothing was written
};

// The process exit status when the program ends.
enum ExitStatus : int {
    ExitWritten = 0,          // the output was written (or the user closed the window)
    ExitRunFailure = 1,       // a run-time failure, reported as "Error ..."
    ExitWrongExtension = 2,   // the path does not end in ".FEN"
    ExitNothingToConvert = 3, // nothing recognised, no output written
    ExitNoDisplay = 4,        // interactive mode without a display
};

struct RunReport {
    RunOutcome outcome = RunOutcome::Written;
    std::optional<RunMessage> message; // to show once the run has returned
    // The program must end, even with a window: after a wrong extension, and
    // after a run that stopped because the program is ending.
    bool endProgram = false;
    // In the standard format: position lines not written, for want of a board.
    std::uint64_t positionsLeftOut = 0;
    LeftOutLines leftOut = {}; // the same, by fault, with their first line numbers

    ExitStatus Status() const;
};

} // namespace Kestrov
