// Kestrov — the services a conversion run gets from the Windows front end.

#pragma once

#include "run_services.h"

#include <cstdint>

namespace Kestrov {

class Form1;

class WindowServices : public RunServices {
  public:
    // Where messages go: boxes, or standard error for a batch run whose
    // standard error a script has redirected, since nobody may be there to
    // dismiss a box.
    enum class Messages { Boxes, StandardError };

    struct Options {
        Form1* form = nullptr; // none in batch mode: the window is never made
        bool batchMode = false;
        Messages messages = Messages::Boxes;
    };

    explicit WindowServices(Options options);

    void SetProgressText(std::string_view text) override;
    bool PumpEvents() override;
    void ShowMessage(std::string_view text, MessageIcon icon) override;
    void EndProgram(int status) override;
    bool IsBatchMode() const override { return options_.batchMode; }

  private:
    Options options_;
    bool ending_ = false;
    std::int64_t lastPump_ = 0; // performance-counter ticks
    std::int64_t pumpInterval_ = 0;
};

// True when standard error goes to a file or a pipe (a script, a CI job)
// rather than nowhere, as for a program started from Explorer.
bool StandardErrorIsRedirected();

// Writes `text` to standard error as it is, when there is one.
void WriteStandardError(std::string_view text);

// Ends the process at once with `status`, after removing any half-written
// temporary. No further events run; the system closes the window.
[[noreturn]] void EndProcess(int status);

} // namespace Kestrov
