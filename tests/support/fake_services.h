// Kestrov — a stand-in for the window: records what a conversion run asks of it.

#pragma once

#include "run_services.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestrov::Testing {

class FakeServices : public RunServices {
  public:
    explicit FakeServices(bool batch = false) : batchMode(batch) {}

    void SetProgressText(std::string_view text) override {
        progress.emplace_back(text);
        log.push_back("progress " + std::string(text));
    }
    bool PumpEvents() override {
        ++pumps;
        return onPump ? onPump() : true;
    }
    void ShowMessage(std::string_view text, MessageIcon icon) override {
        log.push_back((icon == MessageIcon::Critical ? "critical " : "exclamation ") +
                      std::string(text));
    }
    void EndProgram(int status) override {
        endStatus = status;
        log.push_back("end " + std::to_string(status));
    }
    bool IsBatchMode() const override { return batchMode; }

    bool batchMode;
    std::vector<std::string> progress; // progress texts in order
    std::vector<std::string> log;      // everything in order, progress and messages included
    int pumps = 0;
    int endStatus = -1;           // -1: the program was not ended
    std::function<bool()> onPump; // runs inside the event pump
};

} // namespace Kestrov::Testing
