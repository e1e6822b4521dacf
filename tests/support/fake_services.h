// Kestrov — a stand-in for the window: records what a conversion run asks of it.

#pragma once

#include "module1.h"

#include <functional>
#include <string>
#include <vector>

namespace Kestrov::Testing {

class FakeServices : public RunServices {
  public:
    void SetProgressText(std::string_view text) override {
        progress.emplace_back(text);
        log.push_back("progress " + std::string(text));
    }
    bool KeepGoing() override {
        ++pumps;
        return onPump ? onPump() : true;
    }

    std::vector<std::string> progress; // progress texts in order
    std::vector<std::string> log;      // everything in order, progress and messages included
    int pumps = 0;
    std::function<bool()> onPump; // runs inside the keep-going question
};

// Runs a conversion as a front end does: the run, then its message, then the
// program end the report asks for, each logged in `services`.
inline RunReport Convert(NativeView path, FakeServices& services,
                         const Module1::RunOptions& options = {}) {
    RunReport report = Module1::ConvertFile(path, services, options);
    // A stopped run does not wait for its output's writer; the program would
    // end here, with the writer's file.
    if (report.outcome == RunOutcome::Stopped)
        Module1::AwaitStoppedRuns();
    if (const std::optional<RunMessage> message = report.Message())
        services.log.push_back(
            (message->icon == MessageIcon::Critical ? "critical " : "exclamation ") +
            message->Text("\r\n"));
    if (report.EndsProgram())
        services.log.push_back("end " + std::to_string(report.Status()));
    return report;
}

} // namespace Kestrov::Testing
