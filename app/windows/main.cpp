// Kestrov — program start on Windows.
//
// The raw command line decides, once: "/NOUI FILE" converts without ever
// making the window; the GNU options print, or convert several files, without
// it too; otherwise the window is shown, converts the files named on the
// command line, and waits for drops.

#include "batch_files.h"
#include "command_line.h"
#include "form1.h"
#include "job.h"
#include "message_line.h"
#include "messages.h"
#include "platform.h"
#include "settings.h"
#include "window_services.h"

#include <optional>

#include <objbase.h>
#include <windows.h>

namespace {

using namespace Kestrov;

constexpr char NoDisplay[] = "kestrov: no display to open the window on; to convert without a "
                             "window use: kestrov /NOUI FILE.FEN\r\n";

int RunBatch(NativeView commandLine) {
    const NativeString path = BatchInputPath(commandLine);
    const RunReport report = RunJob(path, {});
    if (const std::optional<RunMessage> message = report.Message())
        ShowBatchMessage(*message, MessageLine(path, *message));
    return report.Status();
}

void WriteError(std::string_view text) {
    (void)WriteForScript(STD_ERROR_HANDLE, text);
}

// The GNU options, or nothing but files: returns the exit status when the
// program ends without its window.
std::optional<int> RunOptions(const Invocation& invocation) {
    switch (invocation.action) {
    case Invocation::Action::Help:
        (void)WriteForScript(STD_OUTPUT_HANDLE, UsageText());
        return ExitWritten;
    case Invocation::Action::Version:
        (void)WriteForScript(STD_OUTPUT_HANDLE, "kestrov " KESTROV_VERSION_TEXT "\n");
        return ExitWritten;
    case Invocation::Action::Usage:
        WriteError(UsageErrorText(invocation.error));
        return ExitUsage;
    case Invocation::Action::Batch:
        return RunBatchFiles(invocation, Platform::StandardErrorIsTerminal(), WriteError);
    case Invocation::Action::Window:
        break;
    }
    return std::nullopt;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind

    const NativeString commandLine = Platform::CommandLine(0, nullptr);
    if (IsBatchMode(commandLine))
        Platform::EndProcess(RunBatch(commandLine));
    const Invocation invocation = ReadArguments(Platform::Arguments(0, nullptr));
    if (const std::optional<int> status = RunOptions(invocation))
        Platform::EndProcess(*status);

    // The picture decoder is a COM component.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
        return ExitNoDisplay;
    Form1 form(instance);
    if (!form.Create()) {
        // Only where no desktop can be had, as under Wine without a display.
        WriteError(NoDisplay);
        return ExitNoDisplay;
    }
    WindowServices services(form);
    WindowSession& session = services.Session();
    form.SetEvents({
        .fileDropped = [&session](std::wstring_view path) { session.Drop(path); },
        .endRequested = [&session] { session.RequestEnd(ExitWritten); },
        .standardFormat = [&session] { return session.Format() == OutputFormat::Standard; },
        .standardFormatChosen =
            [&session](bool standard) {
                session.SetFormat(standard ? OutputFormat::Standard : OutputFormat::Original);
                RememberStandardFormat(standard);
            },
    });
    // The context menu's choice, remembered; --format=standard for this run alone.
    if (invocation.standardFormat || StandardFormatSetting())
        session.SetFormat(OutputFormat::Standard);
    form.Show(showCommand);
    // Files named on the command line convert as if dropped, once the window shows.
    for (const NativeString& file : invocation.files)
        session.Drop(file);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
