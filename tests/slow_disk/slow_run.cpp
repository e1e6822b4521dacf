// Kestrov test program — one conversion run while a system call of the run's
// own threads is slowed on purpose (by strace, which the test wraps around
// this program), with a stand-in window that watches for that call.
//
//   slow_run stop|finish fsync|read INPUT
//
// Each time the run asks whether to go on, the stand-in looks whether a
// thread of this process is inside the slowed call. With "stop" it then
// answers no, as a window does after Esc; with "finish" it counts and goes on.
// Prints what it saw, one "name: value" per line:
//   outcome                 the run's outcome
//   asked-in-slow-call      how often the run asked while the call went on
//   returned-in-slow-call   whether the call still went on once the run returned
// and, after a stop, once the stopped run's temporary is gone: "settled: yes".

#include "fake_services.h"
#include "module1.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <sys/syscall.h>

using namespace Kestrov;

namespace {

constexpr const char* Usage = "usage: slow_run stop|finish fsync|read INPUT\n";

// True when a thread of this process is inside system call `number`: the
// first field of its /proc/self/task/TID/syscall.
bool ThreadInCall(long number) {
    const std::string wanted = std::to_string(number) + " ";
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "syscall");
        std::string line;
        if (std::getline(file, line) && line.starts_with(wanted))
            return true;
    }
    return false;
}

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::Written:
        return "written";
    case RunOutcome::NothingToConvert:
        return "nothing to convert";
    case RunOutcome::WrongExtension:
        return "wrong extension";
    case RunOutcome::Failed:
        return "failed";
    case RunOutcome::Stopped:
        return "stopped";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "stop") != 0 && std::strcmp(argv[1], "finish") != 0) ||
        (std::strcmp(argv[2], "fsync") != 0 && std::strcmp(argv[2], "read") != 0)) {
        std::fputs(Usage, stderr);
        return 64;
    }
    const bool stop = std::strcmp(argv[1], "stop") == 0;
    const long call = std::strcmp(argv[2], "fsync") == 0 ? SYS_fsync : SYS_read;

    Testing::FakeServices window;
    int askedInCall = 0;
    window.onPump = [&] {
        if (!ThreadInCall(call))
            return true;
        ++askedInCall;
        return !stop;
    };
    const RunReport report = Module1::ConvertFile(argv[3], window);
    const bool returnedInCall = ThreadInCall(call);
    std::printf("outcome: %s\n", OutcomeName(report.outcome));
    std::printf("asked-in-slow-call: %d\n", askedInCall);
    std::printf("returned-in-slow-call: %s\n", returnedInCall ? "yes" : "no");
    std::fflush(stdout);
    if (report.outcome == RunOutcome::Stopped) {
        Module1::AwaitStoppedRuns();
        std::printf("settled: yes\n");
    }
    return 0;
}
