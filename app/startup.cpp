// Kestrov — start-up of the window program (Qt).

#include "startup.h"
#include "command_line.h"
#include "form1.h"
#include "platform.h"
#include "window_services.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTimer>

namespace Kestrov {

namespace {

// Qt wants a runtime folder and, when XDG_RUNTIME_DIR names none, makes
// /tmp/runtime-USER and leaves it behind. A desktop session names one; a
// start without a display (where the window only says that it cannot open)
// gets a private folder instead, removed when the program ends.
std::unique_ptr<QTemporaryDir> RuntimeFolderWithoutDisplay(bool displayNamed) {
    if (displayNamed || !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ||
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();
    if (folder->isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

constexpr char StandardFormatKey[] = "standardFormat";

// The toolkit's arguments as a command line of their own, after the
// program's name: the files and Kestrov's options are not Qt's to read.
// A list of Qt platforms with "offscreen" last, unless it names a platform
// without a display already: where none of the others can start, the window
// module finds no display and says so, where Qt itself would abort.
NativeString WithFallback(NativeString platforms) {
    if (platforms.find("offscreen") == NativeString::npos &&
        platforms.find("minimal") == NativeString::npos)
        platforms += ";offscreen";
    return platforms;
}

class ToolkitCommandLine {
  public:
    ToolkitCommandLine(const char* program, std::vector<NativeString> arguments)
        : arguments_(std::move(arguments)) {
        // A platform asked for by name falls back to none, as one asked for
        // in QT_QPA_PLATFORM does (PreparePlatform): Qt would abort without it.
        for (std::size_t at = 0; at + 1 < arguments_.size(); ++at)
            if (arguments_[at] == "-platform" || arguments_[at] == "--platform")
                arguments_[at + 1] = WithFallback(arguments_[at + 1]);
        pointers_.push_back(const_cast<char*>(program));
        for (NativeString& argument : arguments_)
            pointers_.push_back(argument.data());
        pointers_.push_back(nullptr);
        count_ = static_cast<int>(pointers_.size() - 1);
    }
    // Qt keeps both for the application's lifetime, and may take some out.
    int& Count() { return count_; }
    char** Values() { return pointers_.data(); }

    bool Has(std::string_view option) const {
        return std::any_of(arguments_.begin(), arguments_.end(), [option](const NativeString& a) {
            const std::size_t dashes = a.starts_with("--") ? 2 : 1;
            return a.starts_with('-') && std::string_view(a).substr(dashes) == option;
        });
    }

  private:
    std::vector<NativeString> arguments_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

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
    const Invocation invocation = ReadArguments(Platform::Arguments(argc, argv), QtOptions);
    ToolkitCommandLine toolkit(argc > 0 ? argv[0] : "kestrov", invocation.toolkitArguments);
    QuietToolkitWarnings();
    PreparePlatform(toolkit.Has("display"));
    // outlives the application
    const auto runtimeFolder = RuntimeFolderWithoutDisplay(toolkit.Has("display"));
    QApplication application(toolkit.Count(), toolkit.Values());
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
    // With several, a message names its file.
    QTimer::singleShot(0, &form, [&form, &services, files = invocation.files] {
        for (const NativeString& file : files) {
            form.RememberConvertedFile(file); // the file chooser opens in its folder
            services.Convert(file, files.size() > 1);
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
    // From the keyboard: the Menu key (Qt's own context-menu event) and Shift+F10.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &form);
    QObject::connect(menuKey, &QShortcut::activated, &form,
                     [&form] { emit form.customContextMenuRequested(form.rect().center()); });

    QObject::connect(&form, &Form1::FileDropped, &form,
                     [&form, &services](const NativeString& path) {
                         form.RememberConvertedFile(path);
                         services.Convert(path);
                     });
    QObject::connect(&form, &Form1::ExitClicked, &form,
                     [&services] { services.EndProgram(ExitWritten); });
    QObject::connect(&form, &Form1::EscPressed, &form,
                     [&services] { services.EndProgram(ExitWritten); });
    // A close from the window manager, or the desktop session ending, ends
    // the program as "Exit" does: the runs stop and nothing is written.
    QObject::connect(&form, &Form1::CloseRequested, &form,
                     [&services] { services.EndProgram(ExitWritten); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &form,
                     [&services] { services.EndProgram(ExitWritten); });
}

void PreparePlatform(bool displayNamed) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { // the user chose
        qputenv("QT_QPA_PLATFORM", WithFallback(qgetenv("QT_QPA_PLATFORM").toStdString()).c_str());
        return;
    }
    if (!displayNamed && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (displayNamed || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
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
