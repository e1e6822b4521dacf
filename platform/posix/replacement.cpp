// Kestrov — a file that replaces another whole, on POSIX systems.
//
// Everything happens relative to the target's folder, opened once: the
// folder a run started in is the one its output lands in, and the names used
// are short whatever the length of the path. The file is made unnamed
// (O_TMPFILE), so a program killed while it writes leaves nothing; once it is
// complete and on the disk it is linked under a short hidden name and renamed
// over the target at once. Where the file system cannot make an unnamed file
// it is created under that hidden name from the start. Either way the file is
// locked (flock) while its owner lives, so that the next run in the folder
// can tell a temporary left by a killed program and remove it.

#include "platform.h"
#include "system_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Kestrov::Platform {

namespace {

constexpr std::string_view TemporaryPrefix = ".kestrov-";
constexpr std::string_view TemporarySuffix = ".tmp";
constexpr int CreateAttempts = 16;
constexpr mode_t NewFileMode = 0666; // as the umask allows
constexpr const char* AclName = "system.posix_acl_access";
constexpr std::size_t MaxAclBytes = 4096;

// ".kestrov-1a2b3c4d.tmp": hidden, short, and the same for every output, so
// that any run in the folder recognises it.
std::string TemporaryName(std::uint32_t tag) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", tag);
    return std::string(TemporaryPrefix) + hex + std::string(TemporarySuffix);
}

bool IsTemporaryName(std::string_view name) {
    return name.size() == TemporaryPrefix.size() + 8 + TemporarySuffix.size() &&
           name.starts_with(TemporaryPrefix) && name.ends_with(TemporarySuffix);
}

// "/proc/self/fd/N", or with a name after it: the way to name an open file
// or a name in an open folder where the system has no call taking a
// descriptor.
std::string ProcPath(int descriptor, std::string_view name = {}) {
    std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    if (!name.empty())
        path.append("/").append(name);
    return path;
}

// Removes the temporaries of runs that ended without cleaning up (killed
// between linking their file and renaming it, or on a file system without
// unnamed files). A living owner holds its file's lock; a file whose lock can
// be taken has none. Best effort: a folder that cannot be listed is skipped.
void RemoveStaleTemporaries(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        const int file =
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Still the same file under that name once the lock is held: nobody
        // renamed it in between.
        if (::flock(file, LOCK_EX | LOCK_NB) == 0 && ::fstat(file, &opened) == 0 &&
            S_ISREG(opened.st_mode) &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(file);
    }
    ::closedir(entries);
}

// Gives the new file what the replaced one had: its permission bits (set
// before the first byte is written, so an owner-only file is never readable
// by others), its owner and group where the process may set them, and its
// access control list where there is one. Only a regular file is copied
// from; a new name keeps what the umask and the folder give.
void CopyPermissions(int folder, const std::string& targetName, int file) {
    struct stat replaced {};
    if (::fstatat(folder, targetName.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(replaced.st_mode))
        return;
    struct stat created {};
    if (::fstat(file, &created) == 0 &&
        (created.st_uid != replaced.st_uid || created.st_gid != replaced.st_gid)) {
        // Root may give any owner; others may at least keep a group they are
        // in, and otherwise the new file keeps this user's own group.
        const bool owned = ::fchown(file, replaced.st_uid, replaced.st_gid) == 0 ||
                           ::fchown(file, static_cast<uid_t>(-1), replaced.st_gid) == 0;
        static_cast<void>(owned);
    }
    ::fchmod(file, replaced.st_mode & 0777);

    char acl[MaxAclBytes];
    const ssize_t size =
        ::lgetxattr(ProcPath(folder, targetName).c_str(), AclName, acl, sizeof acl);
    if (size > 0)
        ::fsetxattr(file, AclName, acl, static_cast<std::size_t>(size), 0);
}

// The permission bits the file is created with: never wider than those of
// the file it replaces, so that nothing is readable by others even before
// its permissions are copied.
mode_t CreationMode(int folder, const std::string& targetName) {
    struct stat replaced {};
    if (::fstatat(folder, targetName.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(replaced.st_mode))
        return replaced.st_mode & NewFileMode;
    return NewFileMode;
}

} // namespace

SystemError CreateScratchFile(NativeView besidePath, File& file) {
    const std::size_t nameStart = FileNameStart(besidePath);
    const std::string folder =
        nameStart == 0 ? std::string(".") : std::string(besidePath.substr(0, nameStart));
    int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a named one, unnamed at once.
        std::random_device random;
        for (int attempt = 0; descriptor < 0 && attempt < CreateAttempts; ++attempt) {
            const std::string path =
                folder + "/" + TemporaryName(static_cast<std::uint32_t>(random()));
            descriptor =
                ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (descriptor >= 0)
                ::unlink(path.c_str());
            else if (errno != EEXIST)
                break;
        }
    }
    if (descriptor < 0)
        return LastError();
    file = File(descriptor);
    return {};
}

SystemError Rewind(const File& file) {
    if (::lseek(Descriptor(file), 0, SEEK_SET) < 0)
        return LastError();
    return {};
}

SystemError Replacement::OpenFolder(NativeView target) {
    Abandon();
    const std::size_t nameStart = FileNameStart(target);
    folderPath_ = nameStart == 0 ? std::string("./") : std::string(target.substr(0, nameStart));
    targetName_ = std::string(target.substr(nameStart));

    // A folder that may be written but not read (mode 0300) cannot be opened
    // for reading: it is opened as a place only, and its flush is skipped.
    int folder = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderSyncs_ = folder >= 0;
    if (folder < 0 && errno == EACCES)
        folder = ::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return LastError();
    folder_ = File(folder);
    RemoveStaleTemporaries(folder);
    return {};
}

SystemError Replacement::Create() {
    const int folder = Descriptor(folder_);
    const mode_t mode = CreationMode(folder, targetName_);
    int file = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (file < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a named one, removed by a stop signal.
        std::random_device random;
        for (int attempt = 0; file < 0 && attempt < CreateAttempts; ++attempt) {
            temporary_ = TemporaryName(static_cast<std::uint32_t>(random()));
            // Named before it exists, so that a stop signal never leaves it behind.
            removedOnStop_.Arm(folder_, folderPath_, temporary_);
            file = ::openat(folder, temporary_.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (file < 0) {
                removedOnStop_.Disarm();
                temporary_.clear();
                if (errno != EEXIST)
                    break;
            }
        }
    }
    if (file < 0)
        return LastError();
    file_ = File(file);
    // Locked before anything else can find it by its name. Without a lock
    // (a file system that has none) only a named temporary is at risk, of
    // being taken for a stale one by a run in the same folder.
    (void)::flock(file, LOCK_EX);
    CopyPermissions(folder, targetName_, file);
    return {};
}

SystemError Replacement::Commit() {
    if (!flushed_) {
        if (SystemError error = Flush(); error.Failed())
            return error;
    }
    const int folder = Descriptor(folder_);
    if (temporary_.empty()) {
        // Complete and on the disk: now it gets a name, only to be renamed.
        std::random_device random;
        int linked = -1;
        for (int attempt = 0; linked != 0 && attempt < CreateAttempts; ++attempt) {
            temporary_ = TemporaryName(static_cast<std::uint32_t>(random()));
            removedOnStop_.Arm(folder_, folderPath_, temporary_);
            linked = ::linkat(AT_FDCWD, ProcPath(Descriptor(file_)).c_str(), folder,
                              temporary_.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) // no /proc: a privileged process may still
                linked = ::linkat(Descriptor(file_), "", folder, temporary_.c_str(), AT_EMPTY_PATH);
            if (linked != 0) {
                removedOnStop_.Disarm();
                const int code = errno;
                temporary_.clear();
                if (code != EEXIST) {
                    Abandon();
                    return ErrorOf(code);
                }
            }
        }
        if (linked != 0) {
            Abandon();
            return ErrorOf(EEXIST);
        }
    }
    if (::renameat(folder, temporary_.c_str(), folder, targetName_.c_str()) != 0) {
        const SystemError error = LastError();
        Abandon();
        return error;
    }
    removedOnStop_.Disarm();
    temporary_.clear();
    // Flushed and in place: closing (which also lets go of the lock) cannot
    // lose anything now.
    (void)file_.Close();
    SystemError synced;
    if (folderSyncs_ && ::fsync(folder) != 0)
        synced = LastError();
    (void)folder_.Close();
    return synced;
}

void Replacement::Abandon() {
    flushed_ = false;
    if (!temporary_.empty() && folder_.IsOpen())
        ::unlinkat(Descriptor(folder_), temporary_.c_str(), 0);
    temporary_.clear();
    removedOnStop_.Disarm();
    (void)file_.Close();
    (void)folder_.Close();
}

} // namespace Kestrov::Platform
