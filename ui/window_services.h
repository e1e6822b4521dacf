// Kestrov — the services a conversion run gets from the window.

#pragma once

#include "run_services.h"
#include "window_runs.h"

class QWidget;

namespace Kestrov {

class Form1;

class WindowServices : public WindowRunServices {
  public:
    struct Options {
        // Ends the program; empty: end the process. A test may pass one that
        // records the end and returns.
        WindowRuns::EndFunction end;
    };

    WindowServices(Form1& form, Options options);

    void SetProgressText(std::string_view text) override;
    bool KeepGoing() override;

  private:
    [[noreturn]] void End(int status);

    Form1& form_;
};

// Shows a message as a modal box titled "Kestrov" over `parent` (or none).
void ShowMessageBox(std::string_view text, MessageIcon icon, QWidget* parent);

} // namespace Kestrov
