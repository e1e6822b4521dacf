// Kestrov — removing half-written files when the program is stopped by a signal.
//
// The handler may only use async-signal-safe calls, so each path is kept as
// bytes in a fixed slot, guarded by a lock-free flag. Several slots, because a
// file dropped during a conversion starts a second run inside the first.

#include "platform.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace Kestrov::Platform {

namespace {

constexpr int CleanedSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t MaxPathBytes = 4096;
constexpr int SlotCount = 8;

struct Slot {
    char path[MaxPathBytes + 1];
    std::atomic<bool> armed{false}; // path names a file to remove
};
static_assert(std::atomic<bool>::is_always_lock_free);

Slot slots[SlotCount];
std::atomic<bool> taken[SlotCount]; // claimed by a run, armed or not yet

extern "C" void OnStopSignal(int signal) {
    for (Slot& slot : slots)
        if (slot.armed.load(std::memory_order_acquire))
            unlink(slot.path);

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

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // One handler at a time: a second signal waits until the first has removed the files.
    sigemptyset(&action.sa_mask);
    for (const int signal : CleanedSignals)
        sigaddset(&action.sa_mask, signal);
    for (const int signal : CleanedSignals) {
        struct sigaction old {};
        // A signal ignored at start (as under nohup) stays ignored.
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

int RemoveOnStop(NativeView path) {
    if (path.size() > MaxPathBytes || path.find('\0') != NativeView::npos)
        return -1;
    for (int index = 0; index < SlotCount; ++index) {
        bool expected = false;
        if (!taken[index].compare_exchange_strong(expected, true))
            continue;
        Slot& slot = slots[index];
        std::memcpy(slot.path, path.data(), path.size());
        slot.path[path.size()] = '\0';
        slot.armed.store(true, std::memory_order_release);
        return index;
    }
    return -1;
}

void KeepOnStop(int slot) {
    if (slot < 0 || slot >= SlotCount)
        return;
    slots[slot].armed.store(false, std::memory_order_release);
    taken[slot].store(false, std::memory_order_release);
}

} // namespace Kestrov::Platform
