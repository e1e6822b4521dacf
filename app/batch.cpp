// Kestrov — conversions without a window.

#include "batch.h"
#include "job.h"
#include "message_line.h"
#include "window_module.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Kestrov {

namespace {

// True only when DISPLAY or WAYLAND_DISPLAY holds a non-empty value; a variable set to "" counts
// as unset, so RunBatch never tries a box then.
bool DisplayVariableSet() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// Once set by a failed write it is never reset, so WithMessagesWritten raises the status for any
// message lost earlier in the run.
std::atomic<bool> messageLost{false};

} // namespace

void WriteStandardError(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stderr) == text.size();
    // fflush runs first and on every call; a short fwrite, a failed flush or the stream's error
    // flag each count as a lost message.
    if (std::fflush(stderr) != 0 || !written || std::ferror(stderr)) {
        messageLost = true;
        std::clearerr(stderr); // so that the next message is tried on its own
    }
}

ExitStatus WithMessagesWritten(ExitStatus status) {
    // std::max keeps a status already higher than ExitRunFailure, so this relies on the statuses
    // being ordered by severity.
    return messageLost ? std::max(status, ExitRunFailure) : status;
}

ExitStatus RunBatch(NativeView commandLine, int& argc, char** argv) {
    const NativeString path = BatchInputPath(commandLine);
    const RunReport report = RunJob(path, {});
    if (const std::optional<RunMessage> message = report.Message()) {
        // Standard error gets the line both when no display is named and when ShowMessageOnDisplay
        // could not show the box.
        if (!DisplayVariableSet() ||
            !ShowMessageOnDisplay(message->Text("\r\n"), message->icon, argc, argv))
            WriteStandardError(MessageLine(path, *message));
    }
    // The report's status is returned whether or not its message reached anyone.
    return report.Status();
}

} // namespace Kestrov
