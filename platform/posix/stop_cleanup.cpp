// Kestrov — removing half-written files when the program is stopped by a signal.
//
// The handler may only use async-signal-safe calls, so each file is kept as a
// folder descriptor and a short name in a fixed slot, guarded by a lock-free
// flag. Several slots, because the window runs a job for each file dropped
// on it, side by side.

#include "platform.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace Kestrov::Platform {

namespace {

// Every signal sent to end the process, or whose default action ends it.
// SIGKILL cannot be caught: for it, the temporary is one that the system
// removes itself. The signals of a fault in the program (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGTRAP, SIGSYS) are left to debuggers and sanitizers.
constexpr int CleanedSignals[] = {
    SIGTERM,   SIGINT,  SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGPIPE,
    SIGVTALRM, SIGXCPU, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGABRT,
};
constexpr std::size_t MaxNameBytes = 255;
constexpr int SlotCount = 8;

struct Slot {
    int folder = -1;
    char name[MaxNameBytes + 1];
    std::atomic<bool> armed{false}; // folder and name name a file to remove
};
static_assert(std::atomic<bool>::is_always_lock_free);

Slot slots[SlotCount];
std::atomic<bool> taken[SlotCount]; // claimed by a run, armed or not yet
std::atomic<bool> terminalLineShown{false};

void Handle(int signal, void (*handler)(int), const sigset_t& mask) {
    struct sigaction old {};
    // A signal ignored at start (as under nohup) stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = mask;
    // Fails only for a signal that cannot be caught, which none of these is.
    (void)sigaction(signal, &action, nullptr);
}

// Best effort: a handler can tell nobody, and a temporary it cannot remove is
// removed by the next run in its folder.
void RemovePendingFiles() {
    for (Slot& slot : slots)
        if (slot.armed.load(std::memory_order_acquire))
            (void)unlinkat(slot.folder, slot.name, 0);
}

extern "C" void OnStopSignal(int signal) {
    RemovePendingFiles();
    if (terminalLineShown.load(std::memory_order_acquire))
        (void)!write(STDERR_FILENO, ClearTerminalLine, sizeof ClearTerminalLine - 1);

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

void InstallStopCleanup() {
    // A write past the file size limit (ulimit -f) would end the program by
    // SIGXFSZ, with no message and the temporary left; ignored, the write
    // fails with EFBIG and the run reports it like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);

    // One handler at a time: a second signal waits until the first has removed the files.
    sigset_t mask;
    sigemptyset(&mask);
    for (const int signal : CleanedSignals)
        sigaddset(&mask, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&mask, signal);
    for (const int signal : CleanedSignals)
        Handle(signal, OnStopSignal, mask);
    // The real-time signals end the process too when nobody handles them.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        Handle(signal, OnStopSignal, mask);
}

std::stop_token StopRunsOnInterrupt() {
    return {};
}

int InterruptedStatus() {
    return 128 + SIGINT; // as a shell reports a program ended by SIGINT
}

void SetTerminalLineShown(bool shown) {
    terminalLineShown.store(shown, std::memory_order_release);
}

void EndProcess(int status) {
    RemovePendingFiles();
    std::fflush(nullptr);
    std::_Exit(status);
}

bool RemovedOnStop::Arm(const File& folder, NativeView, NativeView name) {
    Disarm();
    if (name.size() > MaxNameBytes || name.find('\0') != NativeView::npos)
        return false;
    for (int index = 0; index < SlotCount; ++index) {
        bool expected = false;
        if (!taken[index].compare_exchange_strong(expected, true))
            continue;
        Slot& slot = slots[index];
        slot.folder = static_cast<int>(folder.Handle());
        std::memcpy(slot.name, name.data(), name.size());
        slot.name[name.size()] = '\0';
        slot.armed.store(true, std::memory_order_release);
        slot_ = index;
        return true;
    }
    return false;
}

void RemovedOnStop::Disarm() {
    if (slot_ < 0)
        return;
    slots[slot_].armed.store(false, std::memory_order_release);
    taken[slot_].store(false, std::memory_order_release);
    slot_ = -1;
}

} // namespace Kestrov::Platform
