// Kestrov — writes a whole file so that it is either replaced whole or left alone.

#include "output_file.h"
#include "cleanup_on_signal.h"
#include "native_file.h"

#include <cerrno>
#include <cstdio>

#include <QFile>
#include <QRandomGenerator>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Kestrov {

namespace {

constexpr int CreateAttempts = 16;

// "dir/.NAME.PGN.1a2b3c4d.tmp": hidden, beside the target, so the rename stays
// on one file system.
QString TemporaryPathFor(const QString& path) {
    const qsizetype nameStart = FileNameStart(path);
    const QString folder = path.left(nameStart);
    const QString name = path.mid(nameStart);
    const QString tag = QString::number(QRandomGenerator::global()->generate(), 16);
    return folder + u'.' + name + u'.' + tag + QStringLiteral(".tmp");
}

bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0)
        return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

bool RenameReplacing(const QString& from, const QString& to, SystemError& error) {
#ifdef _WIN32
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                    reinterpret_cast<const wchar_t*>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const auto code = static_cast<int>(GetLastError());
    error = {code, qt_error_string(code)};
    return false;
#else
    errno = 0;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    error = LastSystemError();
    return false;
#endif
}

void RemoveFile(const QString& path) {
#ifdef _WIN32
    _wremove(reinterpret_cast<const wchar_t*>(path.utf16()));
#else
    std::remove(QFile::encodeName(path).constData());
#endif
}

// Makes the rename itself durable; a failure here loses nothing, so it is ignored.
void SyncFolderOf(const QString& path) {
#ifndef _WIN32
    const qsizetype nameStart = FileNameStart(path);
    const QString folder = nameStart == 0 ? QStringLiteral(".") : path.left(nameStart);
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

} // namespace

SystemError WriteFileReplacing(const QString& path, std::string_view data) {
    QString temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < CreateAttempts && !file; ++attempt) {
        temporary = TemporaryPathFor(path);
        // Named before it exists, so that a stop signal never leaves it behind.
        RemoveOnSignal(QFile::encodeName(temporary).toStdString());
        errno = 0;
        file = OpenFile(temporary, "wbx"); // fails rather than reuse an existing name
        if (!file) {
            const int code = errno;
            KeepOnSignal();
            if (code != EEXIST)
                return SystemErrorOf(code != 0 ? code : EIO);
        }
    }
    if (!file)
        return SystemErrorOf(EEXIST);

    SystemError error;
    errno = 0;
    // fwrite retries short writes itself; it only stops short on a real error.
    if (std::fwrite(data.data(), 1, data.size(), file) != data.size() || !FlushToDisk(file))
        error = LastSystemError();
    errno = 0;
    if (std::fclose(file) != 0 && !error.failed())
        error = LastSystemError();

    if (!error.failed() && RenameReplacing(temporary, path, error)) {
        KeepOnSignal();
        SyncFolderOf(path);
        return {};
    }
    RemoveFile(temporary);
    KeepOnSignal();
    return error;
}

} // namespace Kestrov
