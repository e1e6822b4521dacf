// Kestrov — writes a file so that it is either replaced whole or left alone.

#include "output_file.h"

#include <random>

namespace Kestrov {

namespace {

constexpr int CreateAttempts = 16;

// "dir/.NAME.PGN.1a2b3c4d.tmp": hidden, beside the target, so the rename stays
// on one file system.
NativeString TemporaryPathFor(NativeView target, std::uint32_t tag) {
    const std::size_t nameStart = Platform::FileNameStart(target);
    NativeString path(target.substr(0, nameStart));
    path += NativeChar('.');
    path += target.substr(nameStart);
    path += NativeChar('.');
    for (int shift = 28; shift >= 0; shift -= 4)
        path += static_cast<NativeChar>("0123456789abcdef"[(tag >> shift) & 0xf]);
    for (const char c : std::string_view(".tmp"))
        path += static_cast<NativeChar>(c);
    return path;
}

} // namespace

SystemError OutputFile::CreateTemporary() {
    std::random_device random;
    SystemError error;
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        temporary_ = TemporaryPathFor(target_, static_cast<std::uint32_t>(random()));
        // Named before it exists, so that a stop signal never leaves it behind.
        stopSlot_ = Platform::RemoveOnStop(temporary_);
        error = Platform::CreateNew(temporary_, file_);
        if (!error.failed())
            return {};
        Platform::KeepOnStop(stopSlot_);
        stopSlot_ = -1;
        temporary_.clear();
        if (!Platform::IsAlreadyExists(error))
            return error;
    }
    return error;
}

SystemError OutputFile::Write(std::string_view bytes) {
    if (!file_.IsOpen())
        if (SystemError error = CreateTemporary(); error.failed())
            return error;
    return Platform::Write(file_, bytes);
}

SystemError OutputFile::Commit(std::string_view lastBytes) {
    SystemError error = Write(lastBytes);
    if (!error.failed())
        error = Platform::FlushToDisk(file_);
    if (SystemError closed = file_.Close(); !error.failed())
        error = closed;
    if (!error.failed())
        error = Platform::RenameOver(temporary_, target_);
    if (error.failed()) {
        Abandon();
        return error;
    }
    Platform::KeepOnStop(stopSlot_);
    stopSlot_ = -1;
    temporary_.clear();
    Platform::SyncFolderOf(target_);
    return {};
}

void OutputFile::Abandon() {
    (void)file_.Close();
    if (!temporary_.empty()) {
        Platform::RemoveFile(temporary_);
        temporary_.clear();
    }
    Platform::KeepOnStop(stopSlot_);
    stopSlot_ = -1;
}

} // namespace Kestrov
