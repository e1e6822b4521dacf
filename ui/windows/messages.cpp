// Kestrov — how the Windows program shows a run's message.

#include "messages.h"
#include "windows_extras.h"

#include <string>

namespace Kestrov {

namespace {

// Standard error as a script set it up: a file, a pipe or a device such as
// NUL, but not a console (GetConsoleMode answers only for one).
bool StandardErrorIsRedirected() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE)
        return false;
    DWORD mode = 0;
    return GetFileType(error) != FILE_TYPE_UNKNOWN && !GetConsoleMode(error, &mode);
}

// Writes a line to the console of the program that started us (cmd, say),
// when it has one.
bool WriteParentConsole(std::string_view text) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    bool written = false;
    if (console != INVALID_HANDLE_VALUE) {
        const std::wstring wide = Platform::WideFromUtf8(text);
        DWORD count = 0;
        written = WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &count,
                                nullptr) != 0;
        CloseHandle(console);
    }
    FreeConsole();
    return written;
}

// A box needs a desktop a person sees: not so in a service or a task that
// runs whether a user is logged on or not.
bool SessionCanShowBoxes() {
    USEROBJECTFLAGS flags{};
    const HWINSTA station = GetProcessWindowStation();
    return station &&
           GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

} // namespace

void ShowMessageBox(const RunMessage& message, HWND owner) {
    const UINT style = MB_OK |
                       (message.icon == MessageIcon::Critical ? MB_ICONSTOP : MB_ICONEXCLAMATION) |
                       (owner ? 0u : MB_SETFOREGROUND);
    MessageBoxW(owner, Platform::WideFromUtf8(message.text).c_str(), L"Kestrov", style);
}

void ShowBatchMessage(const RunMessage& message) {
    const std::string line = message.text + "\r\n";
    if (StandardErrorIsRedirected())
        WriteStandardError(line);
    else if (!WriteParentConsole(line) && SessionCanShowBoxes())
        ShowMessageBox(message, nullptr);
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

} // namespace Kestrov
