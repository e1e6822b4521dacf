// Kestrov — the command line and the choice between window and batch mode.

#include "startup.h"
#include "form1.h"
#include "module1.h"

#include <cstdio>

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#ifdef _WIN32
#include <windows.h>
#endif

namespace Kestrov {

namespace {

constexpr QStringView BatchSwitch = u"/NOUI";

} // namespace

QString RawCommandLine([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
    // Skip the program's name, quoted or not, and the blanks after it.
    const wchar_t* text = GetCommandLineW();
    if (*text == L'"') {
        ++text;
        while (*text && *text != L'"')
            ++text;
        if (*text)
            ++text;
    } else {
        while (*text && *text != L' ' && *text != L'\t')
            ++text;
    }
    while (*text == L' ' || *text == L'\t')
        ++text;
    return QString::fromWCharArray(text);
#else
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments.join(u' ');
#endif
}

bool IsBatchMode(const QString& commandLine) {
    return commandLine.size() >= BatchSwitch.size() &&
           QStringView(commandLine).left(BatchSwitch.size()).toString().toUpper() == BatchSwitch;
}

QString BatchInputPath(const QString& commandLine) {
    // The switch and the one character after it, whatever it is.
    return commandLine.mid(BatchSwitch.size() + 1);
}

void PreparePlatform() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return; // the user chose
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb;offscreen"); // a display that may not answer
    else
        qputenv("QT_QPA_PLATFORM", "wayland;xcb;offscreen");
#endif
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

void Form1Load(Form1& form, const QString& commandLine, RunServices& services) {
    if (!IsBatchMode(commandLine))
        return;
    const QString inputPath = BatchInputPath(commandLine);
    form.hide();
    Module1::ConvertFile(inputPath, services);
}

} // namespace Kestrov
