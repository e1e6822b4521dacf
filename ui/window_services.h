// Kestrov — the services a conversion run gets from the window.

#pragma once

#include "run_services.h"

#include <functional>

class QWidget;

namespace Kestrov {

class Form1;

class WindowServices : public RunServices {
  public:
    // Ends the process with a status. The real one never returns; a test may
    // pass one that records the end and returns, after which every later
    // event pump tells the running conversion to stop.
    using EndFunction = std::function<void(int status)>;

    struct Options {
        EndFunction end; // empty: end the process
    };

    WindowServices(Form1& form, Options options);

    void SetProgressText(std::string_view text) override;
    bool PumpEvents() override;
    void ShowMessage(std::string_view text, MessageIcon icon) override;
    void EndProgram(int status) override;
    bool IsBatchMode() const override { return false; }

    // Ends the program if it was asked to end while a run was going on; call
    // it when a run started from the window returns.
    void EndIfAsked();

  private:
    Form1& form_;
    Options options_;
    bool ending_ = false;
    bool ended_ = false;
    int endStatus_ = 0;
    int pumpDepth_ = 0; // runs waiting in PumpEvents
};

// Shows a message as a modal box titled "Kestrov" over `parent` (or none).
void ShowMessageBox(std::string_view text, MessageIcon icon, QWidget* parent);

// Ends the process at once: no further events run, and the system closes
// files and windows.
[[noreturn]] void EndProcess(int status);

} // namespace Kestrov
