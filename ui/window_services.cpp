// Kestrov — the Qt window's side of the window session.

#include "window_services.h"
#include "form1.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace Kestrov {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

[[noreturn]] void EndProcess(int status) {
    Platform::EndProcess(status);
}

} // namespace

WindowServices::WindowServices(Form1& form, Options options)
    : form_(form),
      session_({
          // A queued call is safe from any thread and keeps the order.
          .post =
              [this](std::function<void()> task) {
                  QMetaObject::invokeMethod(&form_, std::move(task), Qt::QueuedConnection);
              },
          .showProgress = [this](std::string_view text) { form_.ShowProgress(FromUtf8(text)); },
          .showMessage =
              [this](const RunMessage& message, NativeView) {
                  ShowMessageBox(message, form_.isVisible() ? &form_ : nullptr);
              },
          .close =
              [this] {
                  // The window system hears of it now: the process itself
                  // lasts until its jobs have returned.
                  form_.hide();
                  QGuiApplication::sync();
              },
          .end = options.end ? std::move(options.end) : EndProcess,
      }) {}

void ShowMessageBox(const RunMessage& message, QWidget* parent) {
    const auto boxIcon =
        message.icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning;
    QMessageBox box(boxIcon, QStringLiteral("Kestrov"), FromUtf8(message.Text("\r\n")),
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace Kestrov
