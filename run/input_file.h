// Kestrov — the input of a run: read once from start to end, and checked
// at the end against what it was when it was opened.
//
// Another program may shorten, rewrite or extend a file while it is read;
// the lines read then belong to neither the old nor the new contents. A
// regular file is measured at the open and again once its end is read: a
// change of its size or modification time, or a count of bytes read that
// differs from its size, fails the run. A pipe or a device has no size to
// compare and is read as it comes. While the input makes the run wait (a
// FIFO that no program writes to yet) the run keeps asking whether to go on,
// so a window keeps answering; asked to stop, the input ends early.

#pragma once

#include "line_reader.h"
#include "platform.h"
#include "run_services.h"

#include <cstdint>

namespace Kestrov {

class InputFile : public ByteSource {
  public:
    explicit InputFile(RunServices& services) : services_(services) {}

    SystemError Open(NativeView path);

    // The size measured at the open: 0 for anything but a regular file.
    std::int64_t Size() const { return size_; }

    // A file on a disk: always ready to read, never waited for.
    bool IsRegular() const { return opened_.regular; }

    // Reads the next bytes; at the end (`got` 0) the check above is made.
    SystemError Read(char* buffer, std::size_t capacity, std::size_t& got) override;

    SystemError Close() { return file_.Close(); }

    // True when the run was asked to stop while it waited for input.
    bool Stopped() const { return stopped_; }

  private:
    SystemError CheckUnchanged() const;

    RunServices& services_;
    bool stopped_ = false;
    Platform::File file_;
    std::int64_t size_ = 0;
    Platform::FileStamp opened_;
    std::int64_t bytesRead_ = 0;
};

} // namespace Kestrov
