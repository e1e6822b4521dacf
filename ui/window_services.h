// Kestrov — the services a conversion run gets from the window.

#pragma once

#include "run_services.h"
#include "window_runs.h"

class QWidget;

namespace Kestrov {

class Form1;

class WindowServices : public RunServices {
  public:
    struct Options {
        // Ends the program; empty: end the process. A test may pass one that
        // records the end and returns.
        WindowRuns::EndFunction end;
    };

    WindowServices(Form1& form, Options options);

    void SetProgressText(std::string_view text) override;
    bool KeepGoing() override;

    // Converts a dropped file at once, even during another run.
    void Convert(NativeView path) { runs_.Convert(path, *this); }
    // Exit, Esc: ends the program once no run is going.
    void EndProgram(int status) { runs_.EndProgram(status); }
    // The format of the conversions that start from now on.
    void SetFormat(OutputFormat format) { runs_.SetFormat(format); }
    OutputFormat Format() const { return runs_.Format(); }

  private:
    Form1& form_;
    WindowRuns runs_;
};

// Shows a message as a modal box titled "Kestrov" over `parent` (or none).
void ShowMessageBox(std::string_view text, MessageIcon icon, QWidget* parent);

} // namespace Kestrov
