// Kestrov — the services a conversion run gets from the window.

#include "window_services.h"
#include "form1.h"

#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>

namespace Kestrov {

namespace {

// Window events run at least this often during a run; pumping after every
// line would cost more than the conversion itself on a large file.
constexpr qint64 PumpIntervalMs = 5;
constexpr int ClockEveryCalls = 16;

} // namespace

WindowServices::WindowServices(Form1& form, bool batchMode, bool headless)
    : form_(form), batchMode_(batchMode), headless_(headless) {
    sincePump_.start();
}

void WindowServices::SetProgressText(const QString& text) {
    form_.Label3->setText(text);
    form_.Label3->repaint();
}

bool WindowServices::PumpEvents() {
    // Reading the clock costs more than a short line; look at it every few lines.
    if (++callsSinceClock_ < ClockEveryCalls)
        return true;
    callsSinceClock_ = 0;
    if (sincePump_.elapsed() >= PumpIntervalMs) {
        QCoreApplication::processEvents();
        sincePump_.restart();
    }
    return true;
}

void WindowServices::ShowMessage(const QString& text, MessageIcon icon) {
    if (headless_) {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    const auto boxIcon =
        icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning;
    QMessageBox box(boxIcon, QStringLiteral("Kestrov"), text, QMessageBox::Ok,
                    form_.isVisible() ? &form_ : nullptr);
    box.exec();
}

void WindowServices::EndProgram(int status) {
    // At once: no further events run, and the system closes files and windows.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace Kestrov
