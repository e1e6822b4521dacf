// Kestrov — the input of a run: read once from start to end, and checked
// at the end against what it was when it was opened.
//
// Another program may shorten, rewrite or extend a file while it is read;
// the lines read then belong to neither the old nor the new contents. A
// regular file is measured at the open and again once its end is read: a
// change of its size or modification time, or a count of bytes read that
// differs from its size, fails the run. A pipe or a device has no size to
// compare and is read as it comes. Waiting for a pipe's bytes (a FIFO that
// no program writes to yet) ends at once with a stop.

#pragma once

#include "platform.h"

#include <cstdint>
#include <stop_token>

namespace Kestrov {

class InputFile {
  public:
    SystemError Open(NativeView path);

    // The size measured at the open: 0 for anything but a regular file.
    std::int64_t Size() const { return size_; }

    // A file on a disk: always ready to read, never waited for.
    bool IsRegular() const { return opened_.regular; }

    // Reads the next bytes; at the end (`got` 0) the check above is made.
    // A stop while it waits for a pipe's bytes returns at once, `got` 0.
    SystemError Read(char* buffer, std::size_t capacity, std::size_t& got, std::stop_token stop);

    SystemError Close() { return file_.Close(); }

  private:
    SystemError CheckUnchanged() const;

    Platform::File file_;
    std::int64_t size_ = 0;
    Platform::FileStamp opened_;
    std::int64_t bytesRead_ = 0;
};

} // namespace Kestrov
