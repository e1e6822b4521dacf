// Kestrov — the Win32 window's side of the window session: what the session
// asks of the window, done with Win32, and the window's events handed to it.

#pragma once

#include "window_session.h"

namespace Kestrov {

class Form1;

class WindowServices {
  public:
    explicit WindowServices(Form1& form);

    WindowSession& Session() { return session_; }

  private:
    Form1& form_;
    WindowSession session_;
};

} // namespace Kestrov
