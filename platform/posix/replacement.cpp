// Kestrov — a file that replaces another whole, on POSIX systems.
//
// Everything happens relative to the target's folder, opened once: the
// folder a run started in is the one its output lands in, and the names used
// are short whatever the length of the path. The file is made unnamed
// (O_TMPFILE), so a program killed while it writes leaves nothing; once it is
// complete and on the disk it is linked under a short hidden name and renamed
// over the target at once. Where the file system cannot make an unnamed file
// it has that hidden name from the start. Either way the file is locked
// (flock) while its owner lives, so that the next run in the folder can tell
// a temporary left by a killed program and remove it.
//
// A named file cannot be made and locked in one step. Its maker holds a
// shared lock on the folder from before the file has its name until the
// file's own lock is taken; the removal of stale temporaries holds the
// folder's exclusive lock, and passes when it cannot have it. So a temporary
// it finds unlocked has an owner that is gone, whenever that owner was
// killed.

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
// Also reserved, and removed when stale: a name that Kestrov does not make,
// but which may be left in a folder by a program killed as it made one.
constexpr std::string_view OtherSuffix = ".new";
constexpr int CreateAttempts = 16;
constexpr mode_t NewFileMode = 0666; // as the umask allows
constexpr const char* AclName = "system.posix_acl_access";
constexpr std::string_view UserAttributePrefix = "user.";

// ".kestrov-1a2b3c4d.tmp": hidden, short, and the same for every output, so
// that any run in the folder recognises it.
std::string TemporaryName(std::uint32_t tag) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", tag);
    return std::string(TemporaryPrefix) + hex + std::string(TemporarySuffix);
}

// ".kestrov-" and eight hexadecimal digits, then ".tmp" or ".new".
bool IsTemporaryName(std::string_view name) {
    if (name.size() != TemporaryPrefix.size() + 8 + TemporarySuffix.size() ||
        !name.starts_with(TemporaryPrefix) ||
        !(name.ends_with(TemporarySuffix) || name.ends_with(OtherSuffix)))
        return false;
    const std::string_view tag = name.substr(TemporaryPrefix.size(), 8);
    return tag.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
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
// unnamed files). A living owner holds its file's lock, or the folder's
// shared lock while it makes and locks its file; a file whose lock can be
// taken while the folder's exclusive lock is held has none. Best effort: a
// folder that cannot be listed or locked at once is skipped, and the next
// run there does it.
void RemoveStaleTemporaries(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return;
    if (::flock(listing, LOCK_EX | LOCK_NB) != 0) {
        ::close(listing);
        return;
    }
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

// The value of the extended attribute `name` of the file at `path`, through
// a link. `found` is false where the file has none, where its
// file system keeps none, and where the file is gone.
SystemError AttributeOf(const std::string& path, const char* name, std::string& value,
                        bool& found) {
    found = false;
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP || errno == ENOENT ? SystemError{}
                                                                           : LastError();
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            found = true;
            return {};
        }
        if (errno == ENODATA || errno == ENOENT) // removed meanwhile
            return {};
        if (errno != ERANGE) // ERANGE: it grew meanwhile, and is asked for again
            return LastError();
    }
}

// The names of the extended attributes of the file at `path`, through a
// link, each ending in a NUL; none where its file system keeps none or it is gone.
SystemError AttributeNames(const std::string& path, std::string& names) {
    names.clear();
    for (;;) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP || errno == ENOENT ? SystemError{} : LastError();
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return {};
        }
        if (errno != ERANGE)
            return LastError();
    }
}

// Gives the new file what the replaced one had: its permission bits (set
// before the first byte is written, so an owner-only file is never readable
// by others), its owner and group where the process may set them, its access
// control list, whatever its size, and its extended attributes in the user's
// namespace (a checksum, a tag, a colour label), as `cp --preserve=xattr`
// keeps them. A link replaced gives what the file it points to has: that
// file's data is what the new one takes the place of, and it must be no
// easier to reach. Only a regular file is copied from; a new name (or a
// dangling link) keeps what the umask and the folder give.
SystemError CopyAttributes(int folder, const std::string& targetName, int file) {
    struct stat replaced {};
    // A target that cannot be looked at (gone, or never there) is a new name.
    if (::fstatat(folder, targetName.c_str(), &replaced, 0) != 0 || !S_ISREG(replaced.st_mode))
        return {};
    struct stat created {};
    if (::fstat(file, &created) != 0)
        return LastError();
    if (created.st_uid != replaced.st_uid || created.st_gid != replaced.st_gid) {
        // Root may give any owner; others may at least keep a group they are
        // in. Where neither is allowed the new file stays this user's, in the
        // group their new files get in this folder, as with any program that
        // saves a file by replacing it; that is not a failure of the run.
        const bool owned = ::fchown(file, replaced.st_uid, replaced.st_gid) == 0 ||
                           ::fchown(file, static_cast<uid_t>(-1), replaced.st_gid) == 0;
        static_cast<void>(owned);
    }

    // The access control list is the old file's exactly. Without it the
    // file's group bits would give its whole group what the list's mask
    // allowed only some: it is kept, or the run fails. Where the old file has
    // none, the entries the new one took from the folder's default list go:
    // they would let in someone the old file kept out.
    const std::string path = ProcPath(folder, targetName);
    std::string value;
    bool found = false;
    if (SystemError error = AttributeOf(path, AclName, value, found); error.Failed())
        return error;
    if (found ? ::fsetxattr(file, AclName, value.data(), value.size(), 0) != 0
              : ::fremovexattr(file, AclName) != 0 && errno != ENODATA && errno != ENOTSUP)
        return LastError();
    if (::fchmod(file, replaced.st_mode & 0777) != 0)
        return LastError();

    std::string names;
    if (SystemError error = AttributeNames(path, names); error.Failed())
        return error;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.c_str() + at);
        at += name.size() + 1;
        if (!name.starts_with(UserAttributePrefix))
            continue;
        if (SystemError error = AttributeOf(path, name.c_str(), value, found); error.Failed())
            return error;
        if (found && ::fsetxattr(file, name.c_str(), value.data(), value.size(), 0) != 0)
            return LastError();
    }
    return {};
}

// The permission bits the file is created with: never wider than those of
// the file it replaces, so that nothing is readable by others even before
// its permissions are copied.
mode_t CreationMode(int folder, const std::string& targetName) {
    struct stat replaced {}; // through a link, as in CopyAttributes
    if (::fstatat(folder, targetName.c_str(), &replaced, 0) == 0 && S_ISREG(replaced.st_mode))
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
            // Not locked: the next run in the folder may remove the name
            // first, and a name that cannot be removed here is left to it.
            if (descriptor >= 0)
                (void)::unlink(path.c_str());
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
    inPlace_ = false;
    const std::size_t nameStart = FileNameStart(target);
    folderPath_ = nameStart == 0 ? std::string("./") : std::string(target.substr(0, nameStart));
    targetName_ = std::string(target.substr(nameStart));

    // A folder that may be written but not read (mode 0300) cannot be opened
    // for reading: it is opened as a place only, the run goes on, and the
    // flush it cannot have is reported by Commit.
    int folder = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderUnflushable_ = folder < 0 ? errno : 0;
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
    if (file >= 0) {
        file_ = File(file);
        // Locked now, though it gets a name only in Commit. A file system
        // without locks fails every run's lock alike, the removal's too, so
        // that nothing is ever taken for stale there.
        (void)::flock(file, LOCK_EX);
        return {};
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return LastError();

    // No unnamed files here: a named one, made and locked while the folder's
    // shared lock keeps the removal of stale temporaries away (see the top
    // of this file). A folder that cannot be locked (open as a place only,
    // or on a file system without locks) cannot be listed for that removal
    // by this user either. Each name is armed for a stop signal before the
    // file has it; with no slot left for it (many runs at once), a stop
    // leaves the file, and the next run in the folder removes it.
    const bool folderLocked = ::flock(folder, LOCK_SH) == 0;
    std::random_device random;
    for (int attempt = 0; file < 0 && attempt < CreateAttempts; ++attempt) {
        temporary_ = TemporaryName(static_cast<std::uint32_t>(random()));
        removedOnStop_.Arm(folder_, folderPath_, temporary_);
        file = ::openat(folder, temporary_.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file < 0) {
            const int code = errno;
            removedOnStop_.Disarm();
            temporary_.clear();
            if (code != EEXIST) {
                if (folderLocked)
                    (void)::flock(folder, LOCK_UN);
                return ErrorOf(code);
            }
        }
    }
    if (file >= 0) {
        file_ = File(file);
        (void)::flock(file, LOCK_EX); // as above
    }
    if (folderLocked)
        (void)::flock(folder, LOCK_UN);
    return file >= 0 ? SystemError{} : ErrorOf(EEXIST);
}

SystemError Replacement::KeepAttributes() {
    if (SystemError error = CopyAttributes(Descriptor(folder_), targetName_, Descriptor(file_));
        error.Failed()) {
        Abandon();
        return error;
    }
    return {};
}

SystemError Replacement::Write(std::string_view bytes) {
    flushed_ = false;
    const off_t start = ::lseek(Descriptor(file_), 0, SEEK_CUR);
    if (SystemError error = Platform::Write(file_, bytes); error.Failed())
        return error;
    // Start putting these bytes on the disk now, while the program goes on,
    // so that the flush at the end has little left to wait for. Only a hint:
    // where it fails, the flush does it all.
    if (start >= 0)
        (void)::sync_file_range(Descriptor(file_), start, static_cast<off_t>(bytes.size()),
                                SYNC_FILE_RANGE_WRITE);
    return {};
}

SystemError Replacement::Commit() {
    if (!flushed_) {
        if (SystemError error = Flush(); error.Failed())
            return error;
    }
    const int folder = Descriptor(folder_);
    if (temporary_.empty()) {
        // Complete and on the disk: now it gets a name, only to be renamed,
        // armed for a stop signal as in Create.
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
    inPlace_ = true;
    removedOnStop_.Disarm();
    temporary_.clear();
    // Flushed and in place: closing (which also lets go of the lock) cannot
    // lose anything now.
    (void)file_.Close();
    SystemError synced;
    if (folderUnflushable_ != 0)
        synced = ErrorOf(folderUnflushable_);
    else if (::fsync(folder) != 0)
        synced = LastError();
    // A folder open for reading only has nothing to lose at its close.
    (void)folder_.Close();
    return synced;
}

void Replacement::Abandon() {
    flushed_ = false;
    // A temporary that cannot be removed (the folder made read-only
    // meanwhile, say) is unlocked once closed below, and the next run in
    // the folder removes it.
    if (!temporary_.empty() && folder_.IsOpen())
        (void)::unlinkat(Descriptor(folder_), temporary_.c_str(), 0);
    temporary_.clear();
    removedOnStop_.Disarm();
    (void)file_.Close();
    (void)folder_.Close();
}

} // namespace Kestrov::Platform
