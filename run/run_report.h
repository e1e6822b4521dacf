// Kestrov — what a conversion run reports when it returns: data, which each
// front end turns into text its own way (a message box, a line on standard
// error).

#pragma once

#include "left_out.h"
#include "native_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kestrov {

enum class MessageIcon { Critical, Exclamation };

// A modal message for the user, in lines; the front end shows it its own way.
struct RunMessage {
    std::vector<std::string> lines; // UTF-8
    MessageIcon icon;

    // The lines joined by `separator`: CR LF in a box, a blank in a line of text.
    std::string Text(std::string_view separator) const;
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
    ExitWritten = 0,            // the output was written (or the user closed the window)
    ExitRunFailure = 1,         // a run-time failure, reported as "Error ..."
    ExitWrongExtension = 2,     // the path does not end in ".FEN"
    ExitNothingToConvert = 3,   // nothing recognised, no output written
    ExitNoDisplay = 4,          // interactive mode without a display
    ExitWrittenWithWarning = 5, // written, with lines left out or positions readers refuse
};

// The worse of two statuses, as a run of several files ends: any failure
// outranks a warning, which outranks a plain success.
ExitStatus WorseStatus(ExitStatus a, ExitStatus b);

struct RunReport {
    RunOutcome outcome = RunOutcome::Written;
    SystemError error; // for RunOutcome::Failed
    // In the standard format: position lines not written, for want of a board.
    std::uint64_t positionsLeftOut = 0;
    LeftOutLines leftOut = {}; // the same, by fault, with their first line numbers
    WarnedLines warned = {};   // lines written with a warning

    // The message to show once the run has returned, if any.
    std::optional<RunMessage> Message() const;
    // True when the program must end, even with a window: after a wrong
    // extension, and after a run that stopped because the program is ending.
    bool EndsProgram() const;
    ExitStatus Status() const;

  private:
    std::string LeftOutText() const;
    std::string WarnedText() const;
};

} // namespace Kestrov
