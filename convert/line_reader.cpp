// Kestrov — reads a text file line by line in large blocks.

#include "line_reader.h"
#include "native_file.h"

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace Kestrov {

namespace {

constexpr std::size_t BlockSize = 1 << 20;

bool SeekTo(std::FILE* file, std::int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, offset, origin) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), origin) == 0;
#endif
}

std::int64_t Tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

// The first CR or LF in [begin, end), or end. Two vectorised searches beat a
// byte loop: the LF search finds the usual line end, and the CR search only
// has to cover the line before it.
const char* FindLineEnd(const char* begin, const char* end) {
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    const char* limit = lf ? lf : end;
    const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', limit - begin));
    return cr ? cr : limit;
}

bool IsDirectory(std::FILE* file) {
#ifdef _WIN32
    Q_UNUSED(file);
    return false; // opening a directory already fails there
#else
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

} // namespace

LineReader::~LineReader() {
    Close();
}

SystemError LineReader::Open(const QString& path) {
    Close();
    errno = 0;
    file_ = OpenFile(path, "rb");
    if (!file_)
        return LastSystemError();
    // A directory opens for reading here; what reading it then reports
    // depends on the file system, so say plainly what it is.
    if (IsDirectory(file_)) {
        Close();
        return SystemErrorOf(EISDIR);
    }
    // The reader keeps its own large block, so the stream needs no buffer.
    std::setvbuf(file_, nullptr, _IONBF, 0);

    errno = 0;
    if (!SeekTo(file_, 0, SEEK_END) || (size_ = Tell(file_)) < 0 || !SeekTo(file_, 0, SEEK_SET)) {
        SystemError error = LastSystemError();
        Close();
        return error;
    }
    block_.resize(BlockSize);
    return {};
}

void LineReader::Close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    size_ = consumed_ = 0;
    pos_ = len_ = 0;
    carry_.clear();
    carrying_ = carryHandedOut_ = pendingCr_ = atEnd_ = false;
}

bool LineReader::Refill(SystemError& error) {
    errno = 0;
    const std::size_t got = std::fread(block_.data(), 1, block_.size(), file_);
    if (got == 0) {
        if (std::ferror(file_)) {
            error = LastSystemError();
            return false;
        }
        atEnd_ = true;
        return true;
    }
    pos_ = 0;
    len_ = got;
    // A CR that ended the previous block and an LF that starts this one are one terminator.
    if (pendingCr_ && block_[0] == '\n') {
        pos_ = 1;
        ++consumed_;
    }
    pendingCr_ = false;
    return true;
}

LineReader::Result LineReader::Next(std::string_view& line, SystemError& error) {
    if (carryHandedOut_) {
        carry_.clear();
        carryHandedOut_ = false;
    }
    for (;;) {
        if (pos_ == len_) {
            if (!atEnd_ && !Refill(error))
                return Result::Failed;
            if (atEnd_) {
                if (!carrying_)
                    return Result::End;
                // The last line had no terminator.
                carrying_ = false;
                carryHandedOut_ = true;
                line = carry_;
                return Result::Line;
            }
            continue;
        }

        const char* begin = block_.data() + pos_;
        const char* end = block_.data() + len_;
        const char* stop = FindLineEnd(begin, end);
        const auto length = static_cast<std::size_t>(stop - begin);
        if (stop == end) {
            carry_.append(begin, length);
            carrying_ = true;
            consumed_ += static_cast<std::int64_t>(length);
            pos_ = len_;
            continue;
        }

        std::size_t terminator = 1;
        if (*stop == '\r') {
            if (stop + 1 == end)
                pendingCr_ = true;
            else if (stop[1] == '\n')
                terminator = 2;
        }
        consumed_ += static_cast<std::int64_t>(length + terminator);
        pos_ += length + terminator;

        if (carrying_) {
            carry_.append(begin, length);
            carrying_ = false;
            carryHandedOut_ = true;
            line = carry_;
        } else {
            line = std::string_view(begin, length);
        }
        return Result::Line;
    }
}

} // namespace Kestrov
