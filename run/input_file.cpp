// Kestrov — the input of a run, checked at its end against its open.

#include "input_file.h"

namespace Kestrov {

SystemError InputFile::Open(NativeView path) {
    if (SystemError error = Platform::OpenForReading(path, file_, size_); error.Failed())
        return error;
    return Platform::StampOf(file_, opened_);
}

SystemError InputFile::Read(char* buffer, std::size_t capacity, std::size_t& got,
                            std::stop_token stop) {
    got = 0;
    // A file on a disk is always ready; only a pipe or a device can keep the run waiting.
    if (!opened_.regular && !Platform::WaitForInput(file_, stop))
        return {};
    if (SystemError error = Platform::Read(file_, buffer, capacity, got, stop); error.Failed())
        return error;
    bytesRead_ += static_cast<std::int64_t>(got);
    return got == 0 ? CheckUnchanged() : SystemError{};
}

SystemError InputFile::CheckUnchanged() const {
    if (!opened_.regular)
        return {};
    Platform::FileStamp ended;
    if (SystemError error = Platform::StampOf(file_, ended); error.Failed())
        return error;
    if (ended != opened_)
        return Platform::ChangedWhileReadError();
    // Files such as those of /proc are regular, say they are empty and still
    // hold bytes; only a size that was measured is compared.
    if (opened_.size != 0 && bytesRead_ != opened_.size)
        return Platform::ChangedWhileReadError();
    return {};
}

} // namespace Kestrov
