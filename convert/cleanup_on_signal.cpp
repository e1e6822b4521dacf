// Kestrov — removing a half-written output file when the program is stopped.
//
// The handler may only use async-signal-safe calls, so the path is kept as
// bytes in a fixed buffer, guarded by a lock-free flag.

#include "cleanup_on_signal.h"

#ifndef _WIN32

#include <atomic>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace Kestrov {

namespace {

constexpr int CleanedSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t MaxPathBytes = 4096;

char pendingPath[MaxPathBytes + 1];
std::atomic<bool> armed{false}; // pendingPath names a file to remove
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
    if (armed.load(std::memory_order_acquire))
        unlink(pendingPath);

    // End by the same signal: its default action, delivered at once.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, signal);
    pthread_sigmask(SIG_UNBLOCK, &mask, nullptr);
    raise(signal);
}

} // namespace

void InstallSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // One handler at a time: a second signal waits until the first has removed the file.
    sigemptyset(&action.sa_mask);
    for (const int signal : CleanedSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : CleanedSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

bool RemoveOnSignal(std::string_view nativePath) {
    armed.store(false, std::memory_order_release);
    if (nativePath.size() > MaxPathBytes || nativePath.find('\0') != std::string_view::npos)
        return false;
    std::memcpy(pendingPath, nativePath.data(), nativePath.size());
    pendingPath[nativePath.size()] = '\0';
    armed.store(true, std::memory_order_release);
    return true;
}

void KeepOnSignal() {
    armed.store(false, std::memory_order_release);
}

} // namespace Kestrov

#else

namespace Kestrov {

// Windows has no such signals for a windowed program; nothing to install.
void InstallSignalCleanup() {}
bool RemoveOnSignal(std::string_view) {
    return false;
}
void KeepOnSignal() {}

} // namespace Kestrov

#endif
