// Kestrov — removing a half-written temporary when Windows stops the program.
//
// Console-control events (Ctrl+C, Ctrl+Break, a closed console, log-off,
// shut-down) arrive on a thread of their own, and the window's WM_ENDSESSION
// on the window's thread; both remove the temporaries named here. The names
// live in fixed slots, so the handler neither allocates nor waits for a lock.

#include "platform.h"
#include "windows_extras.h"

#include <atomic>
#include <cstdio>
#include <stop_token>

#include <windows.h>

namespace Kestrov::Platform {

namespace {

constexpr int SlotCount = 8; // a job for each file dropped on the window, side by side
constexpr std::size_t MaxPathUnits = 32767; // the longest path Windows accepts

enum SlotState : int { Free, Filling, Armed };

struct Slot {
    std::atomic<int> state{Free};
    wchar_t path[MaxPathUnits + 1];
};

Slot slots[SlotCount];
std::atomic<bool> terminalLineShown{false};
std::atomic<bool> interruptStopsRuns{false};
std::stop_source interrupted;

BOOL WINAPI OnConsoleControl(DWORD event) {
    const bool keyboard = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    // The runs end by themselves: each decides whether its file was written.
    if (keyboard && interruptStopsRuns.load(std::memory_order_acquire)) {
        interrupted.request_stop();
        return TRUE;
    }
    RemovePendingTemporaries();
    if (terminalLineShown.load(std::memory_order_acquire)) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), ClearTerminalLine, sizeof ClearTerminalLine - 1,
                  &written, nullptr);
    }
    // A stop by the keyboard ends the program as Windows' own handler does,
    // with the status that tells the prompt a run was broken off. Wine's own
    // handler ends it with status 0, which a script would take for success.
    if (keyboard)
        ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE; // the system's own handler then ends the program
}

} // namespace

void RemovePendingTemporaries() {
    for (Slot& slot : slots) {
        // Taken from Armed to Filling so that only one caller removes it.
        int armed = Armed;
        if (slot.state.compare_exchange_strong(armed, Filling, std::memory_order_acq_rel)) {
            // Best effort: the mark for deletion, or else the next run in the
            // folder, removes what this cannot.
            (void)DeleteFileW(slot.path);
            slot.state.store(Free, std::memory_order_release);
        }
    }
}

void SetTerminalLineShown(bool shown) {
    terminalLineShown.store(shown, std::memory_order_release);
}

void EndProcess(int status) {
    RemovePendingTemporaries();
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(status));
}

std::stop_token StopRunsOnInterrupt() {
    interruptStopsRuns.store(true, std::memory_order_release);
    return interrupted.get_token();
}

int InterruptedStatus() {
    return static_cast<int>(STATUS_CONTROL_C_EXIT);
}

void InstallStopCleanup() {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool RemovedOnStop::Arm(const File&, NativeView folderPath, NativeView name) {
    Disarm();
    if (folderPath.size() + name.size() > MaxPathUnits)
        return false;
    for (int index = 0; index < SlotCount; ++index) {
        Slot& slot = slots[index];
        int free = Free;
        if (!slot.state.compare_exchange_strong(free, Filling, std::memory_order_acquire))
            continue;
        folderPath.copy(slot.path, folderPath.size());
        name.copy(slot.path + folderPath.size(), name.size());
        slot.path[folderPath.size() + name.size()] = L'\0';
        slot.state.store(Armed, std::memory_order_release);
        slot_ = index;
        return true;
    }
    return false;
}

void RemovedOnStop::Disarm() {
    if (slot_ < 0)
        return;
    // A cleanup that is removing the file right now finishes first.
    int armed = Armed;
    while (!slots[slot_].state.compare_exchange_weak(armed, Free, std::memory_order_acq_rel)) {
        if (armed == Free)
            break;
        armed = Armed;
        SwitchToThread();
    }
    slot_ = -1;
}

} // namespace Kestrov::Platform
