// Kestrov — the services a conversion run gets from the window.

#include "window_services.h"
#include "form1.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>

namespace Kestrov {

namespace {

// Window events run at least this often during a run; pumping after every
// line would cost more than the conversion itself on a large file.
constexpr qint64 PumpIntervalMs = 5;
constexpr int ClockEveryCalls = 16;

void EndProcess(int status) {
    // At once: no further events run, and the system closes files and windows.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace

WindowServices::WindowServices(Form1& form, bool batchMode, bool headless, EndFunction end)
    : form_(form), batchMode_(batchMode), headless_(headless),
      end_(end ? std::move(end) : EndFunction(EndProcess)) {
    sincePump_.start();
}

void WindowServices::SetProgressText(const QString& text) {
    form_.Label3->setText(text);
    form_.Label3->repaint();
}

bool WindowServices::PumpEvents() {
    if (ending_)
        return false;
    // Reading the clock costs more than a short line; look at it every few lines.
    if (++callsSinceClock_ < ClockEveryCalls)
        return true;
    callsSinceClock_ = 0;
    if (sincePump_.elapsed() >= PumpIntervalMs) {
        QCoreApplication::processEvents();
        sincePump_.restart();
    }
    return !ending_; // Exit or Esc may have come in among those events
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
    ending_ = true;
    end_(status);
}

} // namespace Kestrov
