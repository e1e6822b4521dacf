// Kestrov — kestrov.com, the console companion of kestrov.exe.
//
// A program of the console subsystem: typed at a prompt (cmd and PowerShell
// find kestrov.com before kestrov.exe), it runs in that console, which waits
// for it and reads its exit status. Every command-line mode runs here, with
// its text in the console and never a box; a command line that asks for the
// window starts kestrov.exe beside it with the same text and returns.

#include "command_modes.h"
#include "console_text.h"
#include "message_line.h"
#include "platform.h"
#include "windows_extras.h"

#include <string>

#include <windows.h>

namespace {

using namespace Kestrov;

constexpr int ExitWindowNotStarted = ExitNoDisplay;

// kestrov.exe in our own folder.
std::wstring WindowProgram() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    const std::size_t dot = path.find_last_of(L'.');
    if (dot != std::wstring::npos && dot >= Platform::FileNameStart(path))
        path.resize(dot);
    return path + L".exe";
}

// Starts the window program with our command line and leaves it running, as
// typing kestrov.exe would.
int StartWindow() {
    const std::wstring program = WindowProgram();
    std::wstring commandLine = L"\"" + program + L"\" " + Platform::CommandLine(0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        const SystemError error = Platform::SystemErrorOf(GetLastError());
        (void)Platform::WriteStandard(Platform::StandardStream::Error,
                                      MessageLine(program, "the window cannot be shown: Error " +
                                                               std::to_string(error.code) + " " +
                                                               error.description));
        return ExitWindowNotStarted;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ExitWritten;
}

} // namespace

int wmain() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    const EntryPoint entry{
        .write = Platform::WriteStandard,
        .showMessage =
            [](const RunMessage&, std::string_view line) {
                return Platform::WriteStandard(Platform::StandardStream::Error, line);
            },
        .progress = Platform::IsConsole(error) && Platform::ConsoleReadsSequences(error),
        .window = [](const Invocation&) { return StartWindow(); },
    };
    int argc = 0;
    Platform::EndProcess(RunCommandLine(entry, argc, nullptr));
}
