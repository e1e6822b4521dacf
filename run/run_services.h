// Kestrov — what a conversion run needs from its surroundings while it runs.
//
// The run knows no window and never ends the program: a job (see job.h), or
// a test, implements these services, and the one who started the run decides
// what to do with the report it returns. Its stop comes as a stop token
// (ConvertFile). Texts are UTF-8.

#pragma once

#include <string_view>

namespace Kestrov {

class RunServices {
  public:
    virtual ~RunServices() = default;

    // The progress display's new text.
    virtual void SetProgressText(std::string_view text) = 0;
};

} // namespace Kestrov
