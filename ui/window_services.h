// Kestrov — the services a conversion run gets from the window.

#pragma once

#include "run_services.h"

#include <functional>

#include <QElapsedTimer>

namespace Kestrov {

class Form1;

class WindowServices : public RunServices {
  public:
    // Ends the process with a status. The real one never returns; a test may
    // pass one that records the end and returns, after which every later
    // event pump tells the running conversion to stop.
    using EndFunction = std::function<void(int status)>;

    // Without a display (`headless`) messages go to standard error instead of
    // boxes that nobody could dismiss.
    WindowServices(Form1& form, bool batchMode, bool headless, EndFunction end = {});

    void SetProgressText(const QString& text) override;
    bool PumpEvents() override;
    void ShowMessage(const QString& text, MessageIcon icon) override;
    void EndProgram(int status) override;
    bool IsBatchMode() const override { return batchMode_; }

  private:
    Form1& form_;
    bool batchMode_;
    bool headless_;
    EndFunction end_;
    bool ending_ = false;
    QElapsedTimer sincePump_;
    int callsSinceClock_ = 0;
};

} // namespace Kestrov
