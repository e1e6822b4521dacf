// Kestrov — program start.

#include "cleanup_on_signal.h"
#include "form1.h"
#include "startup.h"
#include "window_services.h"

#include <cstdio>

#include <QApplication>

int main(int argc, char** argv) {
    using namespace Kestrov;
    InstallSignalCleanup(); // a stopped run leaves no temporary file behind

    // Taken before Qt removes the arguments it knows from argv.
    const QString commandLine = RawCommandLine(argc, argv);

    const bool batchMode = IsBatchMode(commandLine);
    QuietToolkitWarnings();
    PreparePlatform();
    QApplication app(argc, argv);
    if (!batchMode)
        qInstallMessageHandler(nullptr); // the window's own warnings may help a user
    QApplication::setApplicationName(QStringLiteral("Kestrov"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROV_VERSION_TEXT));
    QApplication::setWindowIcon(KnightIcon());

    const bool headless = HasNoDisplay();
    if (headless && !batchMode) {
        std::fprintf(stderr, "kestrov: no display to open the window on; "
                             "to convert without a window use: kestrov /NOUI FILE.FEN\n");
        return ExitNoDisplay;
    }

    Form1 form;
    WindowServices services(form, batchMode, headless);
    Form1Load(form, commandLine, services); // a batch run ends the program here

    form.SetRunServices(services); // drops, "Exit" and Esc
    form.show();
    return app.exec();
}
