// Kestrov — a file that replaces another whole, on Windows.
//
// The target's folder is held open for the run without sharing its
// deletion, so that nobody can move it or rename it while the run writes:
// the output lands in the folder the run started in. The file is created
// under a short hidden name and marked for deletion at once, so the system
// removes it when its last handle goes, also when the program is killed or
// the session ends. Once complete and on the disk the mark is cleared and the
// file is renamed over the target through its own handle. A temporary that
// outlived its run all the same (a file system that cannot mark it, a run
// killed between the mark's clearing and the rename) is removed by the next
// run in the folder; while its owner lives, its handle shares no writing, and
// it cannot be opened to be removed.

#include "platform.h"
#include "windows_extras.h"

#include <cstdio>
#include <random>
#include <vector>

#include <windows.h>

namespace Kestrov::Platform {

namespace {

constexpr int CreateAttempts = 16;

HANDLE AsHandle(const File& file) {
    return reinterpret_cast<HANDLE>(file.Handle());
}

SystemError LastError() {
    return SystemErrorOf(GetLastError());
}

constexpr std::wstring_view TemporaryPrefix = L".kestrov-";
constexpr std::wstring_view TemporarySuffix = L".tmp";

// ".kestrov-1a2b3c4d.tmp": hidden and short, whatever the target's length.
std::wstring TemporaryName(std::uint32_t tag) {
    wchar_t hex[9];
    std::swprintf(hex, 9, L"%08x", tag);
    return std::wstring(TemporaryPrefix) + hex + std::wstring(TemporarySuffix);
}

bool IsTemporaryName(std::wstring_view name) {
    return name.size() == TemporaryPrefix.size() + 8 + TemporarySuffix.size() &&
           name.starts_with(TemporaryPrefix) && name.ends_with(TemporarySuffix);
}

SystemError MarkForDeletion(const File& file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return SetFileInformationByHandle(AsHandle(file), FileDispositionInfo, &disposition,
                                      sizeof disposition)
               ? SystemError{}
               : LastError();
}

// Removes the temporaries in `folder` (a path ending in its separator, or a
// drive, or empty for the current folder) whose runs are gone. A file that
// another handle holds cannot be opened without sharing: its owner lives, or
// it is a scratch file in use, and it stays. Best effort: what cannot be
// listed or removed stays for a later run.
void RemoveStaleTemporaries(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileExW(SystemPath(folder + L".kestrov-????????.tmp").c_str(), FindExInfoBasic,
                         &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!IsTemporaryName(found.cFileName) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        const HANDLE file =
            CreateFileW(SystemPath(folder + found.cFileName).c_str(), DELETE, 0, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        (void)SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                         sizeof disposition);
        CloseHandle(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Renames the open file over `target` through its handle. Windows refuses to
// replace a read-only file, and one held open by another program; the target
// is then left as it was.
SystemError RenameByHandle(const File& file, const std::wstring& target) {
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    target.copy(rename->FileName, target.size());
    return SetFileInformationByHandle(AsHandle(file), FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size()))
               ? SystemError{}
               : LastError();
}

// The access rules of the file to be replaced, to give the new file from its
// creation on, as ReplaceFileW keeps them; empty for a new name (which gets
// the folder's inherited rules) or where they cannot be read. A read-only
// file is not replaced, and its rules (read-only ones, on some file systems)
// would only keep its temporary from being removed.
std::vector<unsigned char> SecurityOf(const std::wstring& path) {
    constexpr SECURITY_INFORMATION Wanted = DACL_SECURITY_INFORMATION;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return {};
    DWORD size = 0;
    GetFileSecurityW(path.c_str(), Wanted, nullptr, 0, &size);
    std::vector<unsigned char> descriptor(size);
    if (size == 0 || !GetFileSecurityW(path.c_str(), Wanted, descriptor.data(), size, &size))
        descriptor.clear();
    return descriptor;
}

// The attributes the finished file keeps from the one it replaces, as
// ReplaceFileW does; a read-only file is never replaced.
DWORD AttributesAfter(const std::wstring& target) {
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD old = GetFileAttributesW(target.c_str());
    const DWORD kept = old == INVALID_FILE_ATTRIBUTES ? 0 : old & Kept;
    return kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
}

} // namespace

SystemError CreateScratchFile(NativeView besidePath, File& file) {
    const std::wstring folder(besidePath.substr(0, FileNameStart(besidePath)));
    std::random_device random;
    DWORD code = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < CreateAttempts && code == ERROR_FILE_EXISTS; ++attempt) {
        const std::wstring path = folder + TemporaryName(static_cast<std::uint32_t>(random()));
        const HANDLE handle = CreateFileW(
            SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
            nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file = File(reinterpret_cast<std::intptr_t>(handle));
            return {};
        }
        code = GetLastError();
    }
    return SystemErrorOf(code);
}

SystemError Rewind(const File& file) {
    const LARGE_INTEGER start{};
    return SetFilePointerEx(AsHandle(file), start, nullptr, FILE_BEGIN) ? SystemError{}
                                                                        : LastError();
}

SystemError Replacement::OpenFolder(NativeView target) {
    Abandon();
    const std::size_t nameStart = FileNameStart(target);
    folderPath_ = NativeString(target.substr(0, nameStart));
    targetName_ = NativeString(target.substr(nameStart));
    // "C:set1.fen" and "set1.fen" have their folder in the current one.
    const std::wstring folder =
        folderPath_.empty() || folderPath_.back() == L':' ? folderPath_ + L"." : folderPath_;
    const HANDLE handle = CreateFileW(SystemPath(folder).c_str(), FILE_LIST_DIRECTORY,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    folder_ = File(reinterpret_cast<std::intptr_t>(handle));
    inPlace_ = false;
    RemoveStaleTemporaries(folderPath_);
    return {};
}

SystemError Replacement::Create() {
    std::vector<unsigned char> security = SecurityOf(SystemPath(folderPath_ + targetName_));
    SECURITY_ATTRIBUTES withSecurity{sizeof(SECURITY_ATTRIBUTES), security.data(), FALSE};
    std::random_device random;
    SystemError error;
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        temporary_ = TemporaryName(static_cast<std::uint32_t>(random()));
        // Named before it exists, so that a stop never leaves it behind where
        // the mark for deletion is not kept; with no slot left for it (many
        // runs at once), the next run in the folder removes what is left.
        removedOnStop_.Arm(folder_, folderPath_, temporary_);
        // Hidden while half-written. Deleting is shared so that the stop
        // cleanup, on another thread, can remove it while this handle is open.
        const HANDLE handle = CreateFileW(
            SystemPath(folderPath_ + temporary_).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
            security.empty() ? nullptr : &withSecurity, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file_ = File(reinterpret_cast<std::intptr_t>(handle));
            // Gone with its last handle, however the program ends. Where the
            // file system cannot mark it, a stop still removes it (see
            // removedOnStop_), and the next run in the folder removes what a
            // killed run left (OpenFolder): the run goes on.
            (void)MarkForDeletion(file_, true);
            return {};
        }
        const DWORD code = GetLastError();
        removedOnStop_.Disarm();
        temporary_.clear();
        error = SystemErrorOf(code);
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
            break;
    }
    return error;
}

SystemError Replacement::KeepAttributes() {
    // The access rules were given at the creation (Create), and the
    // attributes are given at the commit, as ReplaceFileW keeps them.
    return {};
}

SystemError Replacement::Write(std::string_view bytes) {
    flushed_ = false;
    return Platform::Write(file_, bytes);
}

SystemError Replacement::Commit() {
    const std::wstring target = SystemPath(folderPath_ + targetName_);
    SystemError error = flushed_ ? SystemError{} : FlushToDisk(file_);
    // Some file systems (Wine's among them) would replace a read-only file,
    // so that is asked first, for the same outcome everywhere.
    const DWORD targetAttributes = GetFileAttributesW(target.c_str());
    if (!error.Failed() && targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (targetAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        error = SystemErrorOf(ERROR_ACCESS_DENIED);
    if (!error.Failed())
        error = MarkForDeletion(file_, false);
    // A rename keeps the file's attributes: the finished file must not stay
    // hidden like the temporary it was, but keeps those of the replaced one.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = AttributesAfter(target);
    if (!error.Failed() &&
        !SetFileInformationByHandle(AsHandle(file_), FileBasicInfo, &basic, sizeof basic))
        error = LastError();
    if (!error.Failed())
        error = RenameByHandle(file_, target);
    if (error.Failed()) {
        Abandon();
        return error;
    }
    inPlace_ = true;
    removedOnStop_.Disarm();
    temporary_.clear();
    // The rename reaches the disk with the file's own metadata.
    SystemError flushed = FlushToDisk(file_);
    if (SystemError closed = file_.Close(); !flushed.Failed())
        flushed = closed;
    // A folder open for listing only has nothing to lose at its close.
    (void)folder_.Close();
    return flushed;
}

void Replacement::Abandon() {
    flushed_ = false;
    // The mark removes the file at its close, or else DeleteFileW after it
    // does; what neither can remove is left to the next run in the folder.
    if (file_.IsOpen() && !temporary_.empty())
        (void)MarkForDeletion(file_, true);
    (void)file_.Close();
    if (!temporary_.empty())
        (void)DeleteFileW(SystemPath(folderPath_ + temporary_).c_str());
    temporary_.clear();
    removedOnStop_.Disarm();
    (void)folder_.Close();
}

} // namespace Kestrov::Platform
