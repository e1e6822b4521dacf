// Kestrov — the services a conversion run gets from the Windows front end.

#include "window_services.h"
#include "form1.h"
#include "windows_extras.h"

#include <string>

#include <windows.h>

namespace Kestrov {

namespace {

// Window events run at most this often during a run. Pumping after every
// piece of work costs more than the conversion itself under Wine.
constexpr std::int64_t PumpIntervalMs = 5;
constexpr std::int64_t MillisecondsPerSecond = 1000;

std::int64_t Now() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

} // namespace

WindowServices::WindowServices(Options options) : options_(options) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    pumpInterval_ = frequency.QuadPart * PumpIntervalMs / MillisecondsPerSecond;
    lastPump_ = Now();
}

void WindowServices::SetProgressText(std::string_view text) {
    if (options_.form)
        options_.form->SetProgressText(Platform::WideFromUtf8(text));
}

bool WindowServices::PumpEvents() {
    if (ending_)
        return false;
    if (!options_.form)
        return true; // a batch run has no window whose events could wait
    const std::int64_t now = Now();
    if (now - lastPump_ < pumpInterval_)
        return true;
    lastPump_ = now;
    MSG message;
    while (!ending_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam)); // for the main loop
            return false;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return !ending_; // Exit or Esc may have come in among those events
}

void WindowServices::ShowMessage(std::string_view text, MessageIcon icon) {
    if (options_.messages == Messages::StandardError) {
        WriteStandardError(text);
        WriteStandardError("\r\n");
        return;
    }
    const HWND owner =
        options_.form && options_.form->IsVisible() ? options_.form->Handle() : nullptr;
    const UINT style = MB_OK | (icon == MessageIcon::Critical ? MB_ICONSTOP : MB_ICONEXCLAMATION) |
                       (owner ? 0u : MB_SETFOREGROUND);
    MessageBoxW(owner, Platform::WideFromUtf8(text).c_str(), L"Kestrov", style);
}

void WindowServices::EndProgram(int status) {
    ending_ = true;
    EndProcess(status);
}

void WriteStandardError(std::string_view text) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    while (!text.empty() &&
           WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written > 0)
        text.remove_prefix(written);
}

bool StandardErrorIsRedirected() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(error);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

void EndProcess(int status) {
    // A run stopped by Exit or Esc may have a temporary open; nothing is written.
    Platform::RemovePendingTemporaries();
    ExitProcess(static_cast<UINT>(status));
}

} // namespace Kestrov
