// Kestrov — the services a conversion run gets from the Windows window.

#pragma once

#include "run_services.h"
#include "window_runs.h"

#include <cstdint>
#include <string_view>

namespace Kestrov {

class Form1;

class WindowServices : public RunServices {
  public:
    explicit WindowServices(Form1& form);

    void SetProgressText(std::string_view text) override;
    bool KeepGoing() override;

    // Converts a dropped file at once, even during another run.
    void Convert(std::wstring_view path) { runs_.Convert(path, *this); }
    // Exit, Esc: ends the program once no run is going.
    void EndProgram(int status) { runs_.EndProgram(status); }
    // The format of the conversions that start from now on.
    void SetFormat(OutputFormat format) { runs_.SetFormat(format); }
    OutputFormat Format() const { return runs_.Format(); }

  private:
    Form1& form_;
    WindowRuns runs_;
    std::int64_t lastPump_ = 0; // performance-counter ticks
    std::int64_t pumpInterval_ = 0;
};

} // namespace Kestrov
