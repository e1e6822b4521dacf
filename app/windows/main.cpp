// Kestrov — program start on Windows.
//
// Batch mode is decided once, from the raw command line. A batch run never
// makes the window; every way it ends ends the program with the run's exit
// status. Otherwise the window is shown and waits for drops.

#include "command_line.h"
#include "form1.h"
#include "module1.h"
#include "platform.h"
#include "window_services.h"

#include <objbase.h>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    using namespace Kestrov;
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind

    const NativeString commandLine = Platform::CommandLine(0, nullptr);
    if (IsBatchMode(commandLine)) {
        WindowServices services({.form = nullptr,
                                 .batchMode = true,
                                 .messages = StandardErrorIsRedirected()
                                                 ? WindowServices::Messages::StandardError
                                                 : WindowServices::Messages::Boxes});
        const Module1::RunResult result =
            Module1::ConvertFile(BatchInputPath(commandLine), services);
        return result.status; // not reached: a batch run ends the program itself
    }

    // The picture decoder is a COM component.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
        return ExitNoDisplay;
    Form1 form(instance);
    if (!form.Create()) {
        // Only where no desktop can be had, as under Wine without a display.
        WriteStandardError("kestrov: no display to open the window on; to convert without a "
                           "window use: kestrov /NOUI FILE.FEN\r\n");
        return ExitNoDisplay;
    }
    WindowServices services({.form = &form, .batchMode = false});
    form.SetEvents({
        .fileDropped =
            [&services](std::wstring_view path) { Module1::ConvertFile(path, services); },
        .endRequested = [&services] { services.EndProgram(ExitWritten); },
    });
    form.Show(showCommand);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
