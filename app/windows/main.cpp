// Kestrov — program start on Windows.
//
// Batch mode is decided once, from the raw command line. A batch run never
// makes the window and ends the program with the run's exit status.
// Otherwise the window is shown and waits for drops.

#include "command_line.h"
#include "form1.h"
#include "messages.h"
#include "module1.h"
#include "platform.h"
#include "window_services.h"

#include <objbase.h>
#include <windows.h>

namespace {

using namespace Kestrov;

int RunBatch(NativeView commandLine) {
    BatchServices services;
    const RunReport report = Module1::ConvertFile(BatchInputPath(commandLine), services);
    if (report.message)
        ShowBatchMessage(*report.message);
    return report.Status();
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind

    const NativeString commandLine = Platform::CommandLine(0, nullptr);
    if (IsBatchMode(commandLine))
        Platform::EndProcess(RunBatch(commandLine));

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
    WindowServices services(form);
    form.SetEvents({
        .fileDropped = [&services](std::wstring_view path) { services.Convert(path); },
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
