// Kestrov — the platform layer on POSIX systems: files by descriptor, names as bytes.

#include "platform.h"
#include "system_error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kestrov::Platform {

namespace {

// Paths reach the system as NUL-terminated strings; a view need not be one.
std::string Terminated(NativeView path) {
    return std::string(path);
}

} // namespace

SystemError File::Close() {
    if (handle_ == NoHandle)
        return {};
    const int descriptor = static_cast<int>(handle_);
    handle_ = NoHandle;
    // After a failed close the descriptor is gone all the same; never retry it.
    if (::close(descriptor) != 0)
        return LastError();
    return {};
}

SystemError OpenForReading(NativeView path, File& file, std::int64_t& size) {
    // Opening a FIFO waits for a writer unless it is opened without waiting;
    // reading it then waits in WaitForInput, which a stop ends.
    const int descriptor = ::open(Terminated(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return LastError();
    file = File(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return LastError();
    if (!S_ISFIFO(status.st_mode) &&
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        return LastError();
    // A folder opens for reading; what reading it then reports depends on the
    // file system, so say plainly what it is.
    if (S_ISDIR(status.st_mode))
        return ErrorOf(EISDIR);
    size = S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
    return {};
}

bool WaitForInput(const File& file, std::stop_token stop) {
    // The stop wakes the wait through an eventfd of its own.
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0)
        return !stop.stop_requested(); // then a read waits without it
    {
        // Gone before the eventfd is: its destruction waits for a call under way.
        const std::stop_callback ring(stop, [wake] {
            const std::uint64_t one = 1;
            (void)!::write(wake, &one, sizeof one);
        });
        pollfd waits[2] = {{.fd = Descriptor(file), .events = POLLIN, .revents = 0},
                           {.fd = wake, .events = POLLIN, .revents = 0}};
        // Ready, hung up or failed: a read tells which. Interrupted: look again.
        while (!stop.stop_requested() && ::poll(waits, 2, -1) < 0 && errno == EINTR) {
        }
    }
    ::close(wake);
    return !stop.stop_requested();
}

SystemError Read(const File& file, char* buffer, std::size_t capacity, std::size_t& got,
                 std::stop_token stop) {
    got = 0;
    for (;;) {
        const ssize_t count = ::read(Descriptor(file), buffer, capacity);
        if (count >= 0) {
            got = static_cast<std::size_t>(count);
            return {};
        }
        if (errno == EAGAIN) { // a FIFO with a writer but no data yet
            if (!WaitForInput(file, stop))
                return {}; // stopped: nothing read
            continue;
        }
        if (errno != EINTR)
            return LastError();
    }
}

SystemError StampOf(const File& file, FileStamp& stamp) {
    struct stat status {};
    if (::fstat(Descriptor(file), &status) != 0)
        return LastError();
    stamp.regular = S_ISREG(status.st_mode);
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modified =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return {};
}

SystemError ChangedWhileReadError() {
    return {ESTALE, "The file changed while it was read"};
}

SystemError TooLargeError(std::string description) {
    return {EFBIG, std::move(description)};
}

SystemError Write(const File& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(Descriptor(file), bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        if (count == 0)
            return ErrorOf(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return {};
}

SystemError FlushToDisk(const File& file) {
    if (::fsync(Descriptor(file)) != 0)
        return LastError();
    return {};
}

bool Exists(NativeView path) {
    struct stat status {};
    return path.find('\0') == NativeView::npos && ::lstat(Terminated(path).c_str(), &status) == 0;
}

bool IdentityOf(NativeView path, FileIdentity& identity) {
    struct stat status {};
    if (path.find('\0') != NativeView::npos || ::stat(Terminated(path).c_str(), &status) != 0)
        return false;
    identity = {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    return true;
}

void OccupyStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, the ones below being open.
        const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != descriptor)
            ::close(opened);
    }
}

std::size_t FileNameStart(NativeView path) {
    const std::size_t slash = path.rfind('/');
    return slash == NativeView::npos ? 0 : slash + 1;
}

NativeView WithoutIgnoredEnd(NativeView path) {
    return path;
}

NativeString CommandLine(int argc, char** argv) {
    NativeString text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

std::vector<NativeString> Arguments(int argc, char** argv) {
    return std::vector<NativeString>(argv + std::min(argc, 1), argv + argc);
}

std::string PathForDisplay(NativeView path) {
    return std::string(path);
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

SystemError WriteStandard(StandardStream stream, std::string_view text) {
    std::FILE* file = stream == StandardStream::Output ? stdout : stderr;
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fflush(file) == 0 && written && !std::ferror(file))
        return {};
    const SystemError error = LastError();
    std::clearerr(file); // so that the next text is tried on its own
    return error;
}

namespace {

std::atomic<bool> sizeChanged{true}; // so the first call asks

extern "C" void OnSizeChange(int) {
    sizeChanged.store(true, std::memory_order_relaxed);
}

} // namespace

int StandardErrorColumns() {
    static std::atomic<int> columns{0};
    static const bool watching = [] {
        struct sigaction action {};
        action.sa_handler = OnSizeChange;
        action.sa_flags = SA_RESTART; // a read in progress carries on
        sigemptyset(&action.sa_mask);
        return sigaction(SIGWINCH, &action, nullptr) == 0;
    }();
    (void)watching;
    if (sizeChanged.exchange(false, std::memory_order_relaxed)) {
        struct winsize size {};
        columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    }
    return columns;
}

SystemError OutOfMemoryError() {
    return ErrorOf(ENOMEM);
}

} // namespace Kestrov::Platform
