// Kestrov — where a run's output goes: made with its first bytes, written,
// flushed to its medium, then put in place of the target whole, or
// abandoned, leaving the target as it was.
//
// The run's writer thread (see OutputWriter) is its only user. The program's
// own is the file beside the input (OutputFile, over Platform::Replacement);
// tests give a run one in memory, to hold it or fail it at a chosen step.

#pragma once

#include "native_types.h"

#include <functional>
#include <memory>
#include <string_view>

namespace Kestrov {

class OutputTarget {
  public:
    virtual ~OutputTarget() = default;

    // Appends `bytes`; the first bytes create the output.
    virtual SystemError Write(std::string_view bytes) = 0;

    // Flushes what was written to its medium, ahead of the commit. On a
    // failure the output is gone and the target is as it was.
    virtual SystemError Flush() = 0;

    // Puts the output in place of the target, flushing it first unless
    // Flush just did. On a failure before that the output is gone and the
    // target is as it was.
    virtual SystemError Commit() = 0;

    // Removes the output, if there is one.
    virtual void Abandon() = 0;
};

// Makes the output that is to take the place of `target`.
using OutputMaker = std::function<std::unique_ptr<OutputTarget>(NativeView target)>;

} // namespace Kestrov
