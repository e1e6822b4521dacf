// Kestrov — writes a file so that it is either replaced whole or left alone.
//
// The bytes go to a hidden temporary beside the target, created when the
// first bytes arrive. Commit() flushes it to disk and renames it over the
// target; a file that is never committed is removed, and so is the
// temporary of a program stopped by a signal.

#pragma once

#include "output_text.h"
#include "platform.h"

namespace Kestrov {

class OutputFile : public OutputSink {
  public:
    explicit OutputFile(NativeString target) : target_(std::move(target)) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override { Abandon(); }

    SystemError Write(std::string_view bytes) override;

    // Writes the last bytes, then puts the file in place of the target. On a
    // failure the temporary is gone and the target is as it was.
    SystemError Commit(std::string_view lastBytes);

    // Removes the temporary, if there is one.
    void Abandon();

  private:
    SystemError CreateTemporary();

    NativeString target_;
    NativeString temporary_;
    Platform::File file_;
    int stopSlot_ = -1;
};

} // namespace Kestrov
