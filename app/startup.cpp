// Kestrov — start-up of the window program (Qt).

#include "startup.h"
#include "command_line.h"
#include "form1.h"
#include "platform.h"
#include "window_services.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace Kestrov {

namespace {

// Qt wants a runtime folder and, when XDG_RUNTIME_DIR names none, makes
// /tmp/runtime-USER and leaves it behind. A desktop session names one; a
// start without a display (where the window only says that it cannot open)
// gets a private folder instead, removed when the program ends.
std::unique_ptr<QTemporaryDir> RuntimeFolderWithoutDisplay() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ||
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    if (folder->isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

constexpr char StandardFormatKey[] = "standardFormat";

} // namespace

void NameApplication() {
    QApplication::setOrganizationName(QStringLiteral("Kestrov"));
    QApplication::setApplicationName(QStringLiteral("Kestrov"));
    QApplication::setApplicationVersion(QStringLiteral(KESTROV_VERSION_TEXT));
    QApplication::setWindowIcon(KnightIcon());
}

int RunWindow(int& argc, char** argv) {
    // The module has its own copy of the platform layer, and with it its own
    // list of half-written files for a stop signal to remove.
    Platform::InstallStopCleanup();
    const Invocation invocation = ReadArguments(Platform::Arguments(argc, argv));
    QuietToolkitWarnings();
    PreparePlatform();
    const auto runtimeFolder = RuntimeFolderWithoutDisplay(); // outlives the application
    QApplication application(argc, argv);
    qInstallMessageHandler(nullptr); // the window's own warnings may help a user
    NameApplication();
    if (HasNoDisplay()) {
        std::fprintf(stderr, "kestrov: no display to open the window on; "
                             "to convert without a window use: kestrov /NOUI FILE.FEN\n");
        return ExitNoDisplay;
    }

    Form1 form;
    WindowServices services(form, {});
    WireWindow(form, services);
    if (invocation.standardFormat) // for this session; the menu's choice stays as it was
        services.SetFormat(OutputFormat::Standard);
    form.show();
    // Files named on the command line convert as if dropped, once the window shows.
    QTimer::singleShot(0, &form, [&form, &services, files = invocation.files] {
        for (const NativeString& file : files) {
            form.RememberConvertedFile(file); // the file chooser opens in its folder
            services.Convert(file);
        }
    });
    return application.exec();
}

void WireWindow(Form1& form, WindowServices& services) {
    // The board's context menu chooses the output format, remembered between
    // runs in the user's settings (~/.config/Kestrov/Kestrov.conf).
    services.SetFormat(QSettings().value(StandardFormatKey, false).toBool()
                           ? OutputFormat::Standard
                           : OutputFormat::Original);
    form.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        &form, &QWidget::customContextMenuRequested, &form, [&form, &services](const QPoint& at) {
            QMenu menu(&form);
            QAction* standard = menu.addAction(QStringLiteral("Standard PGN for other programs"));
            standard->setCheckable(true);
            standard->setChecked(services.Format() == OutputFormat::Standard);
            QObject::connect(standard, &QAction::toggled, [&services](bool checked) {
                services.SetFormat(checked ? OutputFormat::Standard : OutputFormat::Original);
                QSettings().setValue(StandardFormatKey, checked);
            });
            menu.exec(form.mapToGlobal(at));
        });

    QObject::connect(&form, &Form1::FileDropped, &form,
                     [&form, &services](const NativeString& path) {
                         form.RememberConvertedFile(path);
                         services.Convert(path);
                     });
    QObject::connect(&form, &Form1::ExitClicked, &form,
                     [&services] { services.EndProgram(ExitWritten); });
    QObject::connect(&form, &Form1::EscPressed, &form,
                     [&services] { services.EndProgram(ExitWritten); });
}

void PreparePlatform() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return; // the user chose
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen"); // a display that may not answer
    else
        qputenv("QT_QPA_PLATFORM", "wayland;xcb;offscreen");
}

void QuietToolkitWarnings() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
}

bool HasNoDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

} // namespace Kestrov
