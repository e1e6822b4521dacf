// Kestrov — how the Windows program shows a run's message.

#include "messages.h"
#include "console_text.h"
#include "windows_extras.h"

#include <cstddef>
#include <string>
#include <utility>

#include <tlhelp32.h>

namespace Kestrov {

namespace {

// A standard handle as a script set it up: a file, a pipe or a device such
// as NUL, but not a console (GetConsoleMode answers only for one).
HANDLE RedirectedHandle(Platform::StandardStream stream) {
    const HANDLE handle = Platform::StandardHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD mode = 0;
    return GetFileType(handle) != FILE_TYPE_UNKNOWN && !GetConsoleMode(handle, &mode) ? handle
                                                                                      : nullptr;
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

// The subsystem a program file is made for, from its PE header; 0 when it
// cannot be read.
WORD ImageSubsystem(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    const auto readAt = [file](LONG offset, void* buffer, DWORD size) {
        DWORD read = 0;
        return SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
               ReadFile(file, buffer, size, &read, nullptr) && read == size;
    };
    // The subsystem sits at the same place in 32- and 64-bit optional headers.
    IMAGE_DOS_HEADER dos{};
    DWORD signature = 0;
    WORD subsystem = 0;
    const LONG optional = LONG{sizeof signature} + LONG{sizeof(IMAGE_FILE_HEADER)};
    if (!readAt(0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
        !readAt(dos.e_lfanew, &signature, sizeof signature) || signature != IMAGE_NT_SIGNATURE ||
        !readAt(dos.e_lfanew + optional + LONG{offsetof(IMAGE_OPTIONAL_HEADER64, Subsystem)},
                &subsystem, sizeof subsystem))
        subsystem = 0;
    CloseHandle(file);
    return subsystem;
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

// True when the program that started us is a console program: cmd or
// PowerShell at a prompt or in a script (`start "" /wait kestrov.exe ...`
// included, which hands over no redirection), or a build tool. A box would
// hold such a script until someone clicks it, so its line goes to the
// console, or nowhere when there is none.
bool StartedByConsoleProgram() {
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == self)
            parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    const HANDLE process =
        parent ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent) : nullptr;
    if (!process)
        return false;
    // A number the system gave again to a process that started after us is
    // not our parent.
    FILETIME created{}, ended{}, kernel{}, user{}, ourCreated{};
    bool console = false;
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (GetProcessTimes(process, &created, &ended, &kernel, &user) &&
        GetProcessTimes(GetCurrentProcess(), &ourCreated, &ended, &kernel, &user) &&
        CompareFileTime(&created, &ourCreated) <= 0 &&
        QueryFullProcessImageNameW(process, 0, image.data(), &length)) {
        image.resize(length);
        console = ImageSubsystem(image) == IMAGE_SUBSYSTEM_WINDOWS_CUI;
    }
    CloseHandle(process);
    return console;
}

} // namespace

void ShowMessageBox(const RunMessage& message, HWND owner) {
    const UINT style = MB_OK |
                       (message.icon == MessageIcon::Critical ? MB_ICONSTOP : MB_ICONEXCLAMATION) |
                       (owner ? 0u : MB_SETFOREGROUND);
    MessageBoxW(owner, Platform::WideFromUtf8(message.Text("\r\n")).c_str(), L"Kestrov", style);
}

ScriptText WriteForScript(Platform::StandardStream stream, std::string_view text) {
    if (const HANDLE handle = RedirectedHandle(stream))
        return {.delivered = true, .error = Platform::WriteText(handle, text)};
    return {.delivered = WriteParentConsole(text), .error = {}};
}

SystemError ShowBatchMessage(const RunMessage& message, std::string_view line) {
    ScriptText written = WriteForScript(Platform::StandardStream::Error, line);
    if (!written.delivered && SessionCanShowBoxes() && !StartedByConsoleProgram())
        ShowMessageBox(message, nullptr);
    return std::move(written.error);
}

} // namespace Kestrov
