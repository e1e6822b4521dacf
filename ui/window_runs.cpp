// Kestrov — conversions started from a window, and the end of the program.

#include "window_runs.h"

namespace Kestrov {

void WindowRuns::Convert(NativeView path, RunServices& services, bool nameFile) {
    if (Ending())
        return; // a drop that came in while the program ends
    ++runsGoing_;
    const Module1::RunOptions options = options_; // a change of format waits for the next run
    const RunReport report = Module1::ConvertFile(path, services, options);
    --runsGoing_;
    if (report.message && nameFile)
        show_({Platform::PathForDisplay(path) + ":\r\n" + report.message->text,
               report.message->icon});
    else if (report.message)
        show_(*report.message);
    if (report.endProgram)
        EndProgram(report.Status());
}

void WindowRuns::EndProgram(int status) {
    if (!endStatus_)
        endStatus_ = status;
    if (runsGoing_ == 0)
        end_(*endStatus_);
}

} // namespace Kestrov
