// Kestrov — what a conversion run needs from its surroundings.
//
// The run knows no window: each front end (or a test) implements these
// services. Texts are UTF-8.

#pragma once

#include <string_view>

namespace Kestrov {

enum class MessageIcon { Critical, Exclamation };

// How a program end came about; also the process exit status.
enum ExitStatus : int {
    ExitWritten = 0,          // the output was written (or the user closed the window)
    ExitRunFailure = 1,       // a run-time failure, reported as "Error ..."
    ExitWrongExtension = 2,   // the path does not end in ".FEN"
    ExitNothingToConvert = 3, // nothing recognised, no output written
    ExitNoDisplay = 4,        // interactive mode without a display
};

class RunServices {
  public:
    virtual ~RunServices() = default;

    // Sets the progress display and repaints it at once.
    virtual void SetProgressText(std::string_view text) = 0;

    // Runs pending window events. Returns false when the program is ending
    // and the run must stop at once (a real program end never returns).
    virtual bool PumpEvents() = 0;

    // Shows a modal message and waits until it is dismissed.
    virtual void ShowMessage(std::string_view text, MessageIcon icon) = 0;

    // Ends the program at once with the given status. Only test doubles return.
    virtual void EndProgram(int status) = 0;

    // True when the program was started with the "/NOUI" switch.
    virtual bool IsBatchMode() const = 0;
};

} // namespace Kestrov
