// Kestrov — what the conversion needs from the operating system.
//
// One header for every system; each has its own implementation folder
// (posix/, windows/), chosen by the build. Every call that can fail returns
// the system's error; nothing here throws.

#pragma once

#include "native_types.h"

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

namespace Kestrov {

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

// Waits for input to read (or its end, or an error), as from a FIFO that no
// program writes to yet: false when `stop` comes first, which ends the wait
// at once. A file on a disk is always ready. On Windows, where a pipe cannot
// be waited for without reading it, the wait is Read's.
bool WaitForInput(const File& file, std::stop_token stop);

// Reads up to `capacity` bytes, waiting for them if need be; `got` is 0 at
// the end of the file. On Windows a stop ends the wait for a pipe's bytes
// at once, `got` 0 unless bytes came first; on POSIX that wait is
// WaitForInput's.
SystemError Read(const File& file, char* buffer, std::size_t capacity, std::size_t& got,
                 std::stop_token stop = {});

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

// A failure of the program's own, under the system's code for a file too
// large: a line of the input too long to keep, say.
SystemError TooLargeError(std::string description);

// Writes all of `bytes`, retrying short writes.
SystemError Write(const File& file, std::string_view bytes);

// Forces what was written onto the disk.
SystemError FlushToDisk(const File& file);

// While armed, a stop of the program removes the file `name` in the folder
// open as `folder` (named `folderPath`, separator included) before the
// program ends. A guard, so that a run forgets its file whatever way it
// returns. Arm is false when every slot is taken or the name does not fit.
class RemovedOnStop {
  public:
    RemovedOnStop() = default;
    RemovedOnStop(const RemovedOnStop&) = delete;
    RemovedOnStop& operator=(const RemovedOnStop&) = delete;
    ~RemovedOnStop() { Disarm(); }

    bool Arm(const File& folder, NativeView folderPath, NativeView name);
    void Disarm();

  private:
    int slot_ = -1;
};

// True when `path` names an entry of the file system (a dangling link too).
bool Exists(NativeView path);

// Which file a path reaches (through any links): two paths have the same
// identity when they name one file, as names differing only in case do on a
// system that ignores case. False where the path reaches no file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    bool operator==(const FileIdentity&) const = default;
};
bool IdentityOf(NativeView path, FileIdentity& identity);

// A scratch file for the run's own use, in the folder of `besidePath`: open
// for writing and reading back, with no name where the system allows that,
// and removed by the system when it is closed or the program ends.
SystemError CreateScratchFile(NativeView besidePath, File& file);

// Moves the position of an open file back to its start.
SystemError Rewind(const File& file);

// A new file written to take the place of `target` whole, in one step, or not
// at all. The folder of `target` is opened once, first: the file is made,
// put in place and made durable in that folder, even if the folder is moved
// or another takes its name meanwhile. While it is written the file has no
// name where the system allows that (so a killed program leaves nothing), or
// else a short hidden one that a stop of the program removes, and which a
// later run in the folder removes once its owner is gone (opening the folder
// does that). It gets the permissions of the file it replaces before its
// first byte is written.
class Replacement {
  public:
    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement() { Abandon(); }

    // Opens the folder of `target`, before anything is written, and removes
    // the temporaries that runs which are gone left there.
    SystemError OpenFolder(NativeView target);

    // Makes the file, in the folder opened before.
    SystemError Create();
    bool Created() const { return file_.IsOpen(); }

    // Gives the file made by Create what the target has beyond its bytes: its
    // permissions, owner and group where they may be set, access control
    // list and extended attributes (`user.*`). Called before the first Write.
    // Where it cannot, the file is removed: the replaced file kept its
    // permissions and attributes, and the new one must not lose them.
    SystemError KeepAttributes();

    // Writes the bytes at the end of the file, and on POSIX starts putting
    // them on the disk, so that the flush at the end has little left to wait for.
    SystemError Write(std::string_view bytes);

    // Flushes the file to disk, so that Commit has nothing left to flush: the
    // slow part of a commit, done apart where the caller wants it so. On a
    // failure the file is removed.
    SystemError Flush() {
        if (SystemError error = FlushToDisk(file_); error.Failed()) {
            Abandon();
            return error;
        }
        flushed_ = true;
        return {};
    }

    // Flushes the file to disk (unless Flush just did) and puts it in place
    // of the target; a link at the target is replaced, never written
    // through (KeepAttributes gave the file what the link's file has). A failure before the
    // file is in place leaves the target as it was and no temporary; the
    // last flush failing once the file is in place (the new name may not
    // survive a crash) is reported too, and InPlace() tells it apart.
    SystemError Commit();

    // True once Commit has put the file in place of the target, even if it
    // then failed.
    bool InPlace() const { return inPlace_; }

    // Removes the file, if there is one.
    void Abandon();

  private:
    File folder_;
    File file_;
    NativeString folderPath_;   // Windows: the folder as named, separator included
    NativeString targetName_;   // the target's name within the folder
    NativeString temporary_;    // the file's name while it has one, within the folder
    int folderUnflushable_ = 0; // POSIX: why the folder cannot be flushed, or 0
    bool flushed_ = false;      // nothing written since the last flush
    bool inPlace_ = false;
    RemovedOnStop removedOnStop_;
};

// Where the file name starts in `path`: just after its last folder separator,
// or 0 for a bare name.
std::size_t FileNameStart(NativeView path);

// A path from the command line as the system reads it as a name: Windows
// drops blanks and dots at the end of a name (and cmd leaves a blank before a
// redirection, as in `/NOUI set1.fen 2>errors.txt`), so they are dropped
// there; a POSIX name may end in either, and the path stays as it is.
NativeView WithoutIgnoredEnd(NativeView path);

// The command-line text after the program's own name, as one unsplit string.
// Where the system hands over separate arguments they are joined with single
// blanks; Windows hands over its own text, and `argv` is not used.
NativeString CommandLine(int argc, char** argv);

// The arguments after the program's own name, one by one: `argv` on POSIX;
// on Windows its own command line split the way the C runtime splits it.
std::vector<NativeString> Arguments(int argc, char** argv);

// A path as UTF-8 text for a message: its bytes on POSIX, converted on
// Windows.
std::string PathForDisplay(NativeView path);

// True when standard error is a terminal a person watches.
bool StandardErrorIsTerminal();

// The standard streams a program writes text to.
enum class StandardStream { Output, Error };

// Writes UTF-8 text to a standard stream as the system's own programs write
// it (on Windows a console's own characters, or else the console's code page
// with lines ended by CR LF); the system's error when not all of it could be
// written (a full disk, a closed pipe or descriptor). A Windows program
// started without the stream has nowhere to write to, and that is no error.
SystemError WriteStandard(StandardStream stream, std::string_view text);

// The width in columns of the terminal standard error shows on; 0 when it is
// none or does not say. Asked again once the terminal has changed its size
// (SIGWINCH on POSIX; on Windows at each call).
int StandardErrorColumns();

// Goes to the start of the terminal's line and clears it.
inline constexpr char ClearTerminalLine[] = "\r\033[K";

// While `shown`, a line is drawn in place on standard error's terminal (a
// progress line): a stop (a signal, a console event) clears it before the
// program ends, so the shell's prompt starts on a clean line.
void SetTerminalLineShown(bool shown);

// The error reported when memory runs out.
SystemError OutOfMemoryError();

// Ends the process at once with `status`: half-written temporaries are
// removed and standard output and error flushed; nothing else runs.
[[noreturn]] void EndProcess(int status);

// Opens the null device on each standard descriptor (0, 1, 2) that is
// closed at start, so that no file the program opens takes its number and
// gets what is meant for that stream. It is opened the wrong way round (0
// for writing, 1 and 2 for reading), as gnulib's stdopen does: a message
// written to a closed standard error still fails, and is reported by its
// status. POSIX only; Windows gives no file a standard stream's handle.
void OccupyStandardDescriptors();

// Removing a half-written file when the program is stopped (every signal
// that ends a process on POSIX; console-control and end-session events on
// Windows). Install once at program start.
void InstallStopCleanup();

// From now on, an interrupt from the keyboard that the system hands to the
// program (Ctrl+C or Ctrl+Break at a Windows console) stops the runs that
// wait on the token returned, instead of ending the program: a run stopped
// before its commit leaves nothing, and one past it reports its file
// written. On POSIX the signal's handler ends the program, and the token
// never stops.
std::stop_token StopRunsOnInterrupt();

// The status of a program broken off by the keyboard.
int InterruptedStatus();

} // namespace Platform

} // namespace Kestrov
