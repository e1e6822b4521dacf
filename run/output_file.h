// Kestrov — writes a file so that it is either replaced whole or left alone.
//
// The bytes go to a temporary in the target's folder (see
// Platform::Replacement), made when the first bytes arrive. Commit() flushes
// it to disk and puts it in place of the target; a file that is never
// committed is removed, and so is the temporary of a program that is
// stopped or killed.

#pragma once

#include "output_target.h"
#include "platform.h"

namespace Kestrov {

class OutputFile : public OutputTarget {
  public:
    // Opens the target's folder at once, so that the output lands in the
    // folder the run started in; a failure to open it is reported by the
    // first Write, which makes the file and gives it the target's
    // permissions and attributes.
    explicit OutputFile(NativeView target) : folderError_(replacement_.OpenFolder(target)) {}

    SystemError Write(std::string_view bytes) override;

    SystemError Flush() override { return replacement_.Flush(); }
    // As OutputTarget's; a failure after the file is in place says so.
    SystemError Commit() override;
    void Abandon() override { replacement_.Abandon(); }

  private:
    Platform::Replacement replacement_;
    SystemError folderError_;
};

} // namespace Kestrov
