// Kestrov — the Win32 window's side of the window session.

#include "window_services.h"
#include "form1.h"
#include "messages.h"
#include "windows_extras.h"

namespace Kestrov {

WindowServices::WindowServices(Form1& form)
    : form_(form),
      session_({
          .post = [this](std::function<void()> task) { form_.Post(std::move(task)); },
          .showProgress =
              [this](std::string_view text) {
                  form_.SetProgressText(Platform::WideFromUtf8(text));
              },
          .showMessage =
              [this](const RunMessage& message, NativeView) {
                  ShowMessageBox(message, form_.IsVisible() ? form_.Handle() : nullptr);
              },
          // The process itself lasts until its jobs have returned.
          .close = [this] { ShowWindow(form_.Handle(), SW_HIDE); },
          .end = [](int status) { Platform::EndProcess(status); },
      }) {}

} // namespace Kestrov
