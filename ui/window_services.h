// Kestrov — the Qt window's side of the window session: what the session
// asks of the window, done with Qt, and the window's events handed to it.

#pragma once

#include "window_session.h"

#include <memory>

class QWidget;

namespace Kestrov {

class Form1;

class WindowServices {
  public:
    struct Options {
        // Ends the program; empty: end the process. A test may pass one that
        // records the end and returns.
        std::function<void(int status)> end;
    };

    // The window's end by other programs is heard from then on: its window
    // destroyed by another client ends the program as a close does, and an
    // end of the process by the toolkit itself (its X connection lost) first
    // stops every run and waits for it.
    WindowServices(Form1& form, Options options);
    ~WindowServices();

    WindowSession& Session() { return session_; }

    // A dropped or chosen file converts at once, even during another run.
    // With `nameFile` (one of several files from the command line) its
    // message names the file.
    void Convert(NativeView path, bool nameFile = false) { session_.Drop(path, nameFile); }
    // Exit, Esc, a close: every run stops, and the program ends.
    void EndProgram(int status) { session_.RequestEnd(status); }
    // The format of the conversions that start from now on.
    void SetFormat(OutputFormat format) { session_.SetFormat(format); }
    OutputFormat Format() const { return session_.Format(); }

  private:
    class WindowGone;

    Form1& form_;
    WindowSession session_;
    std::unique_ptr<WindowGone> windowGone_;
};

// Shows a message as a modal box titled "Kestrov" over `parent` (or none).
void ShowMessageBox(const RunMessage& message, QWidget* parent);

} // namespace Kestrov
