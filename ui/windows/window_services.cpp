// Kestrov — the services a conversion run gets from the Windows window.

#include "window_services.h"
#include "form1.h"
#include "messages.h"
#include "windows_extras.h"

#include <string>

namespace Kestrov {

namespace {

// Window events run at most this often during a run. Pumping after every
// piece of work costs more than the conversion itself under Wine.
constexpr std::int64_t PumpIntervalMs = 5;
constexpr std::int64_t MillisecondsPerSecond = 1000;

std::int64_t Now() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

} // namespace

WindowServices::WindowServices(Form1& form)
    : WindowRunServices(
          [this](const RunMessage& message) {
              ShowMessageBox(message, form_.IsVisible() ? form_.Handle() : nullptr);
          },
          [this](int status) {
              // The window goes first: the process itself lasts until a
              // stopped run's flush to a slow disk returns.
              ShowWindow(form_.Handle(), SW_HIDE);
              Platform::EndProcess(status);
          }),
      form_(form) {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    pumpInterval_ = frequency.QuadPart * PumpIntervalMs / MillisecondsPerSecond;
    lastPump_ = Now();
}

void WindowServices::SetProgressText(std::string_view text) {
    form_.SetProgressText(Platform::WideFromUtf8(text));
}

bool WindowServices::KeepGoing() {
    const std::int64_t now = Now();
    if (Ending() || now - lastPump_ < pumpInterval_)
        return !Ending();
    lastPump_ = now;
    // Exit or Esc may come in among the events; once the program is ending
    // nothing more runs.
    MSG message;
    while (!Ending() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            EndProgram(static_cast<int>(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return !Ending();
}

} // namespace Kestrov
