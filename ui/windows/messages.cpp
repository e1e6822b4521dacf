// Kestrov — how the Windows program shows a run's message.

#include "messages.h"
#include "windows_extras.h"

#include <string>

namespace Kestrov {

namespace {

// A standard handle as a script set it up: a file, a pipe or a device such
// as NUL, but not a console (GetConsoleMode answers only for one).
HANDLE RedirectedHandle(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD mode = 0;
    return GetFileType(handle) != FILE_TYPE_UNKNOWN && !GetConsoleMode(handle, &mode) ? handle
                                                                                      : nullptr;
}

void WriteAll(HANDLE handle, std::string_view text) {
    DWORD written = 0;
    while (!text.empty() &&
           WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written > 0)
        text.remove_prefix(written);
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
    MessageBoxW(owner, Platform::WideFromUtf8(message.Text("\r\n")).c_str(), L"Kestrov", style);
}

bool WriteForScript(DWORD stream, std::string_view text) {
    if (const HANDLE handle = RedirectedHandle(stream)) {
        WriteAll(handle, text);
        return true;
    }
    return WriteParentConsole(text);
}

void ShowBatchMessage(const RunMessage& message, std::string_view line) {
    if (!WriteForScript(STD_ERROR_HANDLE, line) && SessionCanShowBoxes())
        ShowMessageBox(message, nullptr);
}

} // namespace Kestrov
