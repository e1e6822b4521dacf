// Kestrov test program — one conversion run while a system call of the run's
// own threads is slowed on purpose (by strace, which the test wraps around
// this program), with a stand-in window that watches for that call.
//
//   slow_run stop|finish fsync|read INPUT
//
// A watcher thread looks, again and again, whether a thread of this process
// is inside the slowed call (the system has no event for that). With "stop"
// it then stops the run, as a window does after Esc; with "finish" it only
// notes it. Prints what it saw, one "name: value" per line:
//   outcome                 the run's outcome
//   seen-in-slow-call       whether a thread was seen inside the call
//   returned-in-slow-call   whether the call still went on once the run returned

#include "fake_services.h"
#include "module1.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace Kestrov;

namespace {

constexpr const char* Usage = "usage: slow_run stop|finish fsync|read INPUT\n";

// True when another thread of this process is inside system call `number`:
// the first field of its /proc/self/task/TID/syscall. The calling thread is
// left out: it reads that file with a read of its own.
bool ThreadInCall(long number) {
    const std::string wanted = std::to_string(number) + " ";
    const std::string self = std::to_string(::syscall(SYS_gettid));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (task.path().filename() == self)
            continue;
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
    std::atomic<bool> seenInCall = false;
    RunReport report;
    {
        std::jthread watcher([&](std::stop_token runEnded) {
            while (!runEnded.stop_requested() && !ThreadInCall(call))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (runEnded.stop_requested())
                return;
            seenInCall = true;
            if (stop)
                window.stop.request_stop();
        });
        report = Module1::ConvertFile(argv[3], window, window.stop.get_token());
    }
    const bool returnedInCall = ThreadInCall(call);
    std::printf("outcome: %s\n", OutcomeName(report.outcome));
    std::printf("seen-in-slow-call: %s\n", seenInCall ? "yes" : "no");
    std::printf("returned-in-slow-call: %s\n", returnedInCall ? "yes" : "no");
    return 0;
}
