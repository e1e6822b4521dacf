// Kestrov — a stand-in for the window: records what a conversion run asks of
// it, and stops the run through its stop source.

#pragma once

#include "module1.h"

#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace Kestrov::Testing {

class FakeServices : public RunServices {
  public:
    void SetProgressText(std::string_view text) override {
        progress.emplace_back(text);
        log.push_back("progress " + std::string(text));
        if (onProgress)
            onProgress();
    }

    std::vector<std::string> progress; // progress texts in order
    std::vector<std::string> log;      // everything in order, progress and messages included
    std::function<void()> onProgress;  // runs after each progress text is recorded
    std::stop_source stop;             // the run's stop
};

// Runs a conversion as a front end does: the run, then its message, then the
// program end the report asks for, each logged in `services`.
inline RunReport Convert(NativeView path, FakeServices& services,
                         const Module1::RunOptions& options = {}) {
    RunReport report = Module1::ConvertFile(path, services, services.stop.get_token(), options);
    if (const std::optional<RunMessage> message = report.Message())
        services.log.push_back(
            (message->icon == MessageIcon::Critical ? "critical " : "exclamation ") +
            message->Text("\r\n"));
    if (report.EndsProgram())
        services.log.push_back("end " + std::to_string(report.Status()));
    return report;
}

} // namespace Kestrov::Testing
