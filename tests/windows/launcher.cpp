// Starts a program with an exact command line and returns its exit status.
//
// Wine splits and re-quotes the arguments a Windows program is started with,
// so the tests hand the command line over in the environment instead:
//   KESTROV_LAUNCH_PROGRAM       the program, a Windows path or a Unix one
//                                (which Wine's drive Z: maps)
//   KESTROV_LAUNCH_COMMAND_LINE  the text after the program's name, as is
//   KESTROV_LAUNCH_NO_STD_HANDLES  when set, the program gets no standard
//                                handles, as when Explorer starts it
// The program's name is written first, quoted, then one blank and the text.

#include "wine_path.h"

#include <string>

#include <windows.h>

namespace {

constexpr int LaunchFailed = 125;

std::wstring Environment(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

void Inheritable(HANDLE handle) {
    if (handle && handle != INVALID_HANDLE_VALUE)
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

} // namespace

int wmain() {
    const std::wstring program =
        Kestrov::Testing::WindowsPath(Environment(L"KESTROV_LAUNCH_PROGRAM"));
    if (program.empty())
        return LaunchFailed;
    std::wstring commandLine =
        L"\"" + program + L"\" " + Environment(L"KESTROV_LAUNCH_COMMAND_LINE");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    const bool withHandles = Environment(L"KESTROV_LAUNCH_NO_STD_HANDLES").empty();
    if (withHandles) {
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        Inheritable(startup.hStdInput);
        Inheritable(startup.hStdOutput);
        Inheritable(startup.hStdError);
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, withHandles, 0,
                        nullptr, nullptr, &startup, &process))
        return LaunchFailed;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = LaunchFailed;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
