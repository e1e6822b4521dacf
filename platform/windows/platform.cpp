// Kestrov — files, the command line and the system's errors on Windows.
//
// Paths stay UTF-16 from the command line or the drop to CreateFileW; nothing
// goes through the C runtime's narrow or "x"-mode file functions.

#include "platform.h"
#include "console_text.h"
#include "windows_extras.h"

#include <algorithm>
#include <stop_token>

#include <windows.h>

namespace Kestrov {

namespace {

// ReadFile and WriteFile take a 32-bit count; larger requests go in pieces.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

// A folder is refused with "The directory name is invalid.": the system
// itself answers an open of a folder with "Access is denied.", which sends the
// user looking for a permission problem that is not there.
constexpr DWORD DirectoryRefused = ERROR_DIRECTORY;

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

SystemError LastError() {
    return Platform::SystemErrorOf(GetLastError());
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A manual-reset event, closed with its scope.
class Event {
  public:
    Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_)
            CloseHandle(handle_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    HANDLE Handle() const { return handle_; }

  private:
    HANDLE handle_;
};

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

} // namespace

namespace Platform {

std::string Utf8FromWide(std::wstring_view text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX / 4));
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX / 2));
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), units);
    return result;
}

SystemError SystemErrorOf(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&buffer),
        0, nullptr);
    std::wstring_view text(buffer ? buffer : L"", length);
    // The system's texts end in CR LF, which the message layout does not want.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.remove_suffix(1);
    std::string description =
        text.empty() ? "Unknown error " + std::to_string(code) : Utf8FromWide(text);
    LocalFree(buffer);
    return {static_cast<int>(code), std::move(description)};
}

std::wstring SystemPath(std::wstring_view path) {
    // Folders are limited to 12 fewer units than files, room for an 8.3 name.
    constexpr std::size_t ShortPathLimit = MAX_PATH - 12;
    constexpr std::wstring_view Prefix = L"\\\\?\\";
    if (path.size() < ShortPathLimit || path.starts_with(Prefix))
        return std::wstring(path);
    const std::wstring given(path);
    std::wstring full(GetFullPathNameW(given.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return given;
    full.resize(length);
    if (full.starts_with(Prefix))
        return full;
    // "\\server\share\..." becomes "\\?\UNC\server\share\...".
    if (full.starts_with(L"\\\\"))
        return std::wstring(Prefix) + L"UNC" + full.substr(1);
    return std::wstring(Prefix) + full;
}

SystemError File::Close() {
    if (!IsOpen())
        return {};
    const HANDLE handle = AsHandle(handle_);
    handle_ = NoHandle;
    return CloseHandle(handle) ? SystemError{} : LastError();
}

// Opens an existing file to read it with the given flags. Others may go on
// reading and writing it; the run reads what is there.
SystemError OpenNamed(const std::wstring& name, DWORD flags, File& file) {
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return SystemErrorOf(code == ERROR_ACCESS_DENIED && IsFolder(name) ? DirectoryRefused
                                                                           : code);
    }
    file = File(reinterpret_cast<std::intptr_t>(handle));
    return {};
}

SystemError OpenForReading(NativeView path, File& file, std::int64_t& size) {
    const std::wstring name = SystemPath(path);
    // A pipe is read overlapped, so that a stop can end a wait for its bytes;
    // anything else is opened again for plain reads, which an overlapped
    // handle cannot make.
    if (SystemError error = OpenNamed(name, FILE_FLAG_OVERLAPPED, file); error.Failed())
        return error;
    size = 0;
    if (GetFileType(AsHandle(file.Handle())) == FILE_TYPE_PIPE)
        return {};
    (void)file.Close();
    if (SystemError error = OpenNamed(name, FILE_FLAG_SEQUENTIAL_SCAN, file); error.Failed())
        return error;
    const HANDLE handle = AsHandle(file.Handle());
    // Some file systems (Wine's among them) open a folder as if it were a file.
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        (void)file.Close();
        return SystemErrorOf(DirectoryRefused);
    }
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(handle, &length)) {
        const SystemError error = LastError();
        (void)file.Close();
        return error;
    }
    size = length.QuadPart;
    return {};
}

bool WaitForInput(const File&, std::stop_token stop) {
    return !stop.stop_requested(); // a pipe's wait is the read itself
}

SystemError Read(const File& file, char* buffer, std::size_t capacity, std::size_t& got,
                 std::stop_token stop) {
    const HANDLE handle = AsHandle(file.Handle());
    const DWORD wanted = static_cast<DWORD>(std::min(capacity, MaxTransfer));
    DWORD read = 0;
    got = 0;
    BOOL done = FALSE;
    if (GetFileType(handle) != FILE_TYPE_PIPE) {
        done = ReadFile(handle, buffer, wanted, &read, nullptr);
    } else {
        // Opened overlapped (OpenForReading): the read is waited for beside
        // an event that the stop sets.
        const Event ended;
        const Event stopped;
        if (!ended.IsOpen() || !stopped.IsOpen())
            return LastError();
        OVERLAPPED reading{};
        reading.hEvent = ended.Handle();
        done = ReadFile(handle, buffer, wanted, nullptr, &reading);
        if (!done && GetLastError() == ERROR_IO_PENDING) {
            {
                // Gone before the events are: its destruction waits for a call under way.
                const std::stop_callback ring(stop, [&stopped] { SetEvent(stopped.Handle()); });
                const HANDLE events[2] = {ended.Handle(), stopped.Handle()};
                if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0)
                    (void)CancelIoEx(handle, &reading);
            }
            // Done or cancelled, the read is over before its OVERLAPPED goes;
            // bytes that came before the stop are kept.
            done = GetOverlappedResult(handle, &reading, &read, TRUE);
            if (!done && GetLastError() == ERROR_OPERATION_ABORTED)
                return {};
        } else if (done) {
            done = GetOverlappedResult(handle, &reading, &read, FALSE);
        }
    }
    if (!done) {
        // A pipe whose writer is gone has simply ended; so has a Unix FIFO
        // under Wine, whose overlapped read ends as a file's does.
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return {};
        return SystemErrorOf(error);
    }
    got = read;
    return {};
}

SystemError StampOf(const File& file, FileStamp& stamp) {
    const HANDLE handle = AsHandle(file.Handle());
    stamp = {};
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return {};
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information))
        return LastError();
    stamp.regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    stamp.size = static_cast<std::int64_t>((std::uint64_t{information.nFileSizeHigh} << 32) |
                                           information.nFileSizeLow);
    stamp.modified = static_cast<std::int64_t>(
        (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
        information.ftLastWriteTime.dwLowDateTime);
    return {};
}

SystemError ChangedWhileReadError() {
    // The system's own code for a file altered under an open handle.
    return {ERROR_FILE_INVALID, "The file changed while it was read"};
}

SystemError TooLargeError(std::string description) {
    return {ERROR_FILE_TOO_LARGE, std::move(description)};
}

SystemError Write(const File& file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(AsHandle(file.Handle()), bytes.data(),
                       static_cast<DWORD>(std::min(bytes.size(), MaxTransfer)), &written, nullptr))
            return LastError();
        if (written == 0)
            return SystemErrorOf(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return {};
}

SystemError FlushToDisk(const File& file) {
    return FlushFileBuffers(AsHandle(file.Handle())) ? SystemError{} : LastError();
}

bool Exists(NativeView path) {
    return GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IdentityOf(NativeView path, FileIdentity& identity) {
    // Neither read nor written: opened only to be asked which file it is.
    const HANDLE file = CreateFileW(SystemPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (known)
        identity = {information.dwVolumeSerialNumber,
                    (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    return known;
}

void OccupyStandardDescriptors() {}

std::size_t FileNameStart(NativeView path) {
    const std::size_t separator = path.find_last_of(L"/\\");
    if (separator != NativeView::npos)
        return separator + 1;
    // "C:set1.fen" names a file in drive C's current folder.
    if (path.size() >= 2 && path[1] == L':' &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')))
        return 2;
    return 0;
}

NativeString CommandLineAfterProgramName(const wchar_t* text) {
    // The program's name ends at the closing quote when it starts with one,
    // otherwise at the first blank, as the system itself reads it.
    if (*text == L'"') {
        ++text;
        while (*text && *text != L'"')
            ++text;
        if (*text)
            ++text;
    } else {
        while (*text && !IsBlank(*text))
            ++text;
    }
    while (IsBlank(*text))
        ++text;
    return text;
}

NativeView WithoutIgnoredEnd(NativeView path) {
    // Blanks and dots, as the system drops them from the last part of a name
    // (not behind the "\\?\" prefix, which turns that off).
    if (path.starts_with(L"\\\\?\\"))
        return path;
    const std::size_t nameStart = FileNameStart(path);
    std::size_t end = path.size();
    while (end > nameStart && (path[end - 1] == L' ' || path[end - 1] == L'.'))
        --end;
    if (end > nameStart)
        return path.substr(0, end);
    // Nothing but dots and blanks: ".." names a folder, and only blanks go.
    end = path.size();
    while (end > 0 && path[end - 1] == L' ')
        --end;
    return path.substr(0, end);
}

NativeString CommandLine(int, char**) {
    return CommandLineAfterProgramName(GetCommandLineW());
}

std::vector<NativeString> SplitArguments(NativeView text) {
    // The system's rules (CommandLineToArgvW), without loading shell32 for
    // them: blanks part arguments outside quotes; 2n backslashes before a
    // quote are n, and the quote opens or closes a quoted part; 2n+1 are n
    // and a quote; other backslashes are themselves; within a quoted part,
    // each third quote in a row is a quote.
    std::vector<NativeString> arguments;
    NativeString argument;
    bool inArgument = false;
    int quotes = 0; // 1 inside a quoted part
    std::size_t backslashes = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const wchar_t c = text[at];
        if (IsBlank(c) && quotes == 0) {
            if (inArgument)
                arguments.push_back(std::move(argument));
            argument.clear();
            inArgument = false;
            backslashes = 0;
            while (at < text.size() && IsBlank(text[at]))
                ++at;
            continue;
        }
        inArgument = true;
        ++at;
        if (c == L'\\') {
            argument += c;
            ++backslashes;
            continue;
        }
        if (c != L'"') {
            argument += c;
            backslashes = 0;
            continue;
        }
        argument.resize(argument.size() - backslashes / 2);
        if (backslashes % 2 == 0) {
            ++quotes;
        } else {
            argument.back() = L'"';
        }
        backslashes = 0;
        for (; at < text.size() && text[at] == L'"'; ++at) {
            if (++quotes == 3) {
                argument += L'"';
                quotes = 0;
            }
        }
        if (quotes == 2)
            quotes = 0;
    }
    if (inArgument)
        arguments.push_back(std::move(argument));
    return arguments;
}

std::vector<NativeString> Arguments(int, char**) {
    return SplitArguments(CommandLineAfterProgramName(GetCommandLineW()));
}

std::string PathForDisplay(NativeView path) {
    return Utf8FromWide(path);
}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

SystemError WriteStandard(StandardStream stream, std::string_view text) {
    return WriteText(StandardHandle(stream), text);
}

int StandardErrorColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

SystemError OutOfMemoryError() {
    return SystemErrorOf(ERROR_NOT_ENOUGH_MEMORY);
}

} // namespace Platform

} // namespace Kestrov
