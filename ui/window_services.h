// Kestrov — the services a conversion run gets from the window.

#pragma once

#include "run_services.h"

#include <QElapsedTimer>

namespace Kestrov {

class Form1;

class WindowServices : public RunServices {
  public:
    // Without a display (`headless`) messages go to standard error instead of
    // boxes that nobody could dismiss.
    WindowServices(Form1& form, bool batchMode, bool headless);

    void SetProgressText(const QString& text) override;
    bool PumpEvents() override;
    void ShowMessage(const QString& text, MessageIcon icon) override;
    void EndProgram(int status) override;
    bool IsBatchMode() const override { return batchMode_; }

  private:
    Form1& form_;
    bool batchMode_;
    bool headless_;
    QElapsedTimer sincePump_;
    int callsSinceClock_ = 0;
};

} // namespace Kestrov
