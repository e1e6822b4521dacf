// Kestrov — conversions started from a window, and the end of the program.
//
// A window converts each dropped file at once, even while another run waits
// in its event pump, and the program may be asked to end (Exit, Esc, a wrong
// extension) while runs are going. Asked then, every run stops at its next
// keep-going question, and the program ends once the last one has returned,
// its files closed and its temporary removed. Both window front ends use
// this; it knows no toolkit.

#pragma once

#include "module1.h"

#include <functional>
#include <optional>

namespace Kestrov {

class WindowRuns {
  public:
    using ShowFunction = std::function<void(const RunMessage& message)>;
    using EndFunction = std::function<void(int status)>; // the program's never returns

    WindowRuns(ShowFunction show, EndFunction end, Module1::RunOptions options = {})
        : show_(std::move(show)), end_(std::move(end)), options_(options) {}

    // Converts `path`, shows the report's message and ends the program if the
    // report says so. With `nameFile` (one of several files from the command
    // line) the message names the file it is about.
    void Convert(NativeView path, RunServices& services, bool nameFile = false);

    // Ends the program with `status` at once, or, while runs are going, when
    // the last one returns. The first status asked for stands.
    void EndProgram(int status);

    // True once the program has been asked to end: runs must stop.
    bool Ending() const { return endStatus_.has_value(); }

    // The format of the runs that start from now on.
    OutputFormat Format() const { return options_.format; }
    void SetFormat(OutputFormat format) { options_.format = format; }

  private:
    ShowFunction show_;
    EndFunction end_;
    Module1::RunOptions options_;
    int runsGoing_ = 0;
    std::optional<int> endStatus_;
};

// The services of a window's runs, holding the runs they serve. Each window
// front end derives from it and says how it shows progress and runs its
// pending events (SetProgressText, KeepGoing).
class WindowRunServices : public RunServices {
  public:
    WindowRunServices(WindowRuns::ShowFunction show, WindowRuns::EndFunction end)
        : runs_(std::move(show), std::move(end)) {}

    // Converts a dropped or chosen file at once, even during another run.
    void Convert(NativeView path, bool nameFile = false) { runs_.Convert(path, *this, nameFile); }
    // Exit, Esc: ends the program once no run is going.
    void EndProgram(int status) { runs_.EndProgram(status); }
    // The format of the conversions that start from now on.
    void SetFormat(OutputFormat format) { runs_.SetFormat(format); }
    OutputFormat Format() const { return runs_.Format(); }

  protected:
    bool Ending() const { return runs_.Ending(); }

  private:
    WindowRuns runs_;
};

} // namespace Kestrov
