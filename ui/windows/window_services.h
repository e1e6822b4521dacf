// Kestrov — the services a conversion run gets from the Windows window.

#pragma once

#include "run_services.h"
#include "window_runs.h"

#include <cstdint>
#include <string_view>

namespace Kestrov {

class Form1;

class WindowServices : public WindowRunServices {
  public:
    explicit WindowServices(Form1& form);

    void SetProgressText(std::string_view text) override;
    bool KeepGoing() override;

  private:
    Form1& form_;
    std::int64_t lastPump_ = 0; // performance-counter ticks
    std::int64_t pumpInterval_ = 0;
};

} // namespace Kestrov
