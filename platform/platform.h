// Kestrov — what the conversion needs from the operating system.
//
// One header for every system; each has its own implementation folder
// (posix/, windows/), chosen by the build. Every call that can fail returns
// the system's error; nothing here throws.

#pragma once

#include "native_char.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Kestrov {

// A path exactly as the system names it: bytes on POSIX, UTF-16 on Windows.
using NativeString = std::basic_string<NativeChar>;
using NativeView = std::basic_string_view<NativeChar>;

// A failure as the system reports it: its own number and its own text (UTF-8).
struct [[nodiscard]] SystemError {
    int code = 0;
    std::string description;

    bool failed() const { return code != 0; }
};

namespace Platform {

// An open file: a descriptor on POSIX, a HANDLE on Windows. Closed when it
// goes out of scope; Close() reports what closing found.
class File {
  public:
    static constexpr std::intptr_t NoHandle = -1;

    File() = default;
    explicit File(std::intptr_t handle) : handle_(handle) {}
    File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = NoHandle; }
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            (void)Close();
            handle_ = other.handle_;
            other.handle_ = NoHandle;
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { (void)Close(); }

    bool IsOpen() const { return handle_ != NoHandle; }
    std::intptr_t Handle() const { return handle_; }

    // Each system's own; the only member that is.
    SystemError Close();

  private:
    std::intptr_t handle_ = NoHandle;
};

// Opens an existing file for reading and measures its size in bytes. A folder
// is refused with the system's "is a directory" error.
SystemError OpenForReading(NativeView path, File& file, std::int64_t& size);

// Reads up to `capacity` bytes; `got` is 0 at the end of the file.
SystemError Read(const File& file, char* buffer, std::size_t capacity, std::size_t& got);

// What tells whether an open file's contents changed: its size and the time
// of its last modification. Only a regular file has them; a pipe or a device
// is not `regular` and has no size to compare.
struct FileStamp {
    bool regular = false;
    std::int64_t size = 0;
    std::int64_t modified = 0; // in the system's own unit

    bool operator==(const FileStamp&) const = default;
};
SystemError StampOf(const File& file, FileStamp& stamp);

// The failure of a run whose input was changed by another program while it
// was read: the system's code nearest to it, and a text that says so.
SystemError ChangedWhileReadError();

// Creates a new file for writing; fails when the name exists (see
// IsAlreadyExists), so an existing file is never reused.
SystemError CreateNew(NativeView path, File& file);
bool IsAlreadyExists(const SystemError& error);

// Writes all of `bytes`, retrying short writes.
SystemError Write(const File& file, std::string_view bytes);

// Forces what was written onto the disk.
SystemError FlushToDisk(const File& file);

// Renames `from` over `to` in one step: `to` is replaced whole, and a link at
// `to` is replaced, never written through.
SystemError RenameOver(NativeView from, NativeView to);

// Makes a rename in the folder of `path` durable. Failures lose nothing and
// are ignored.
void SyncFolderOf(NativeView path);

// Removes a file, ignoring failures.
void RemoveFile(NativeView path);

// Where the file name starts in `path`: just after its last folder separator,
// or 0 for a bare name.
std::size_t FileNameStart(NativeView path);

// The command-line text after the program's own name, as one unsplit string.
// Where the system hands over separate arguments they are joined with single
// blanks; Windows hands over its own text, and `argv` is not used.
NativeString CommandLine(int argc, char** argv);

// The error reported when memory runs out.
SystemError OutOfMemoryError();

// Removing a half-written file when the program is stopped (SIGTERM, SIGINT
// and SIGHUP on POSIX; console-control and end-session events on Windows).
// Install once at program start. RemoveOnStop names a file before it is
// created and returns a slot, or -1 when no slot is free or the path is too
// long; KeepOnStop(slot) forgets it once it was renamed or removed.
void InstallStopCleanup();
int RemoveOnStop(NativeView path);
void KeepOnStop(int slot);

} // namespace Platform

} // namespace Kestrov
