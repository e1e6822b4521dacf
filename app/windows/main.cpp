// Kestrov — program start on Windows.
//
// The command-line modes need no window (command_modes.h); otherwise the
// window is shown, converts the files named on the command line, and waits
// for drops.

#include "command_modes.h"
#include "file_chooser.h"
#include "form1.h"
#include "job.h"
#include "messages.h"
#include "platform.h"
#include "settings.h"
#include "shortcut.h"
#include "window_services.h"

#include <ole2.h>
#include <windows.h>

namespace {

using namespace Kestrov;

constexpr char NoDisplay[] = "kestrov: no display to open the window on; to convert without a "
                             "window use: kestrov /NOUI FILE.FEN\r\n";

void WriteError(std::string_view text) {
    (void)WriteForScript(Platform::StandardStream::Error, text);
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

// Shows the window, which converts `invocation`'s files, and returns the
// program's exit status once it has gone.
int RunWindow(HINSTANCE instance, int showCommand, const Invocation& invocation) {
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

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // A script or a prompt reads the text; a box only where neither can.
    const EntryPoint entry{
        .write = [](Platform::StandardStream stream,
                    std::string_view text) { return WriteForScript(stream, text).error; },
        .showMessage = ShowBatchMessage,
        .progress = Platform::StandardErrorIsTerminal(),
        .window =
            [instance, showCommand](const Invocation& invocation) {
                return RunWindow(instance, showCommand, invocation);
            },
    };
    int argc = 0;
    return RunCommandLine(entry, argc, nullptr);
}
