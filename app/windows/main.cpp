// Kestrov — program start on Windows.
//
// The raw command line decides, once: "/NOUI FILE" converts without ever
// making the window; the GNU options print, or convert several files, without
// it too; otherwise the window is shown, converts the files named on the
// command line, and waits for drops.

#include "command_modes.h"
#include "file_chooser.h"
#include "form1.h"
#include "job.h"
#include "messages.h"
#include "platform.h"
#include "settings.h"
#include "shortcut.h"
#include "window_services.h"

#include <optional>

#include <ole2.h>
#include <windows.h>

namespace {

using namespace Kestrov;

constexpr char NoDisplay[] = "kestrov: no display to open the window on; to convert without a "
                             "window use: kestrov /NOUI FILE.FEN\r\n";

void WriteError(std::string_view text) {
    (void)WriteForScript(STD_ERROR_HANDLE, text);
}

// Converts a file named on the command line, dropped or chosen, taken as the
// system opens it: a shortcut converts its target.
void Convert(WindowSession& session, NativeView given, bool nameFile = false) {
    FileToConvert file = FileToOpen(given);
    RememberConvertedFile(file.path); // the file chooser opens in its folder
    if (file.error.Failed())
        session.Refuse(file.path, std::move(file.error), nameFile);
    else
        session.Drop(file.path, nameFile);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    Platform::InstallStopCleanup(); // a stopped run leaves no temporary file behind

    // A script or a prompt reads the text; a box only where neither can.
    Invocation invocation;
    const CommandOutput output{
        .write = [](DWORD stream,
                    std::string_view text) { return WriteForScript(stream, text).error; },
        .showMessage = ShowBatchMessage,
        .progress = Platform::StandardErrorIsTerminal(),
    };
    if (const std::optional<int> status = RunCommandLine(output, invocation))
        Platform::EndProcess(*status);

    // The picture decoder is a COM component, and drags come through OLE;
    // both on the window's thread alone.
    if (FAILED(OleInitialize(nullptr)))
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
        .fileDropped = [&session](std::wstring_view path) { Convert(session, path); },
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
    // Files named on the command line convert as if dropped, once the window
    // shows; with several, a message names its file.
    for (const NativeString& file : invocation.files)
        Convert(session, file, invocation.files.size() > 1);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
