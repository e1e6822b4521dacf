// Kestrov — what a conversion run needs from its surroundings while it runs.
//
// The run knows no window and never ends the program: each front end (or a
// test) implements these services, and decides what to do with the report
// the run returns. Texts are UTF-8.

#pragma once

#include <string_view>

namespace Kestrov {

class RunServices {
  public:
    virtual ~RunServices() = default;

    // Sets the progress display and repaints it at once.
    virtual void SetProgressText(std::string_view text) = 0;

    // Asked once per block of input: runs pending window events, if there is a
    // window, and tells whether the run may go on. False when the program is
    // ending (Exit, Esc, the end of the session): the run then stops, writing
    // nothing and leaving no temporary file.
    virtual bool KeepGoing() = 0;
};

} // namespace Kestrov

namespace Kestrov {

// The services of a run without a window: nobody sees its progress, and
// nothing asks it to stop (a stop signal removes its temporary and ends the
// program by itself).
class BatchServices : public RunServices {
  public:
    void SetProgressText(std::string_view) override {}
    bool KeepGoing() override { return true; }
};

} // namespace Kestrov
