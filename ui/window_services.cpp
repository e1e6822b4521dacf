// Kestrov — the services a conversion run gets from the window.

#include "window_services.h"
#include "form1.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

namespace Kestrov {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

WindowServices::WindowServices(Form1& form, Options options)
    : WindowRunServices(
          [this](const RunMessage& message) {
              ShowMessageBox(message.text, message.icon, form_.isVisible() ? &form_ : nullptr);
          },
          options.end ? std::move(options.end) : [this](int status) { End(status); }),
      form_(form) {}

void WindowServices::End(int status) {
    // The window goes first, and the window system hears of it now: the
    // process itself lasts until a stopped run's flush to a slow disk
    // returns, and its window would stay on the screen until then.
    form_.hide();
    QGuiApplication::sync();
    Platform::EndProcess(status);
}

void WindowServices::SetProgressText(std::string_view text) {
    form_.ShowProgress(FromUtf8(text));
}

bool WindowServices::KeepGoing() {
    // The run asks once per block of input, a fraction of a millisecond of
    // work, so the window answers at once. Exit or Esc may come in among the
    // events; once the program is ending nothing more runs.
    if (!Ending())
        QCoreApplication::processEvents();
    return !Ending();
}

void ShowMessageBox(std::string_view text, MessageIcon icon, QWidget* parent) {
    const auto boxIcon =
        icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning;
    QMessageBox box(boxIcon, QStringLiteral("Kestrov"), FromUtf8(text), QMessageBox::Ok, parent);
    box.exec();
}

} // namespace Kestrov
