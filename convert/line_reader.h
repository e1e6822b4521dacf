// Kestrov — reads a text file line by line in large blocks.
//
// A line ends at CR LF, a lone LF or a lone CR; a last line without a
// terminator is still a line. Lines are handed out as views without their
// terminator; only a line that spans two blocks is copied.

#pragma once

#include "system_error.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace Kestrov {

class LineReader {
  public:
    enum class Result { Line, End, Failed };

    LineReader() = default;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // Opens the file and measures its size in bytes.
    SystemError Open(const QString& path);
    void Close();

    std::int64_t Size() const { return size_; }

    // Bytes consumed so far, terminators included.
    std::int64_t Consumed() const { return consumed_; }

    // The next line; the view stays valid until the next call.
    Result Next(std::string_view& line, SystemError& error);

  private:
    bool Refill(SystemError& error);

    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t consumed_ = 0;
    std::vector<char> block_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::string carry_;     // the start of a line that spans blocks
    bool carrying_ = false; // carry_ holds an unfinished line
    bool carryHandedOut_ = false;
    bool pendingCr_ = false; // the last block ended in CR; an LF may follow
    bool atEnd_ = false;
};

} // namespace Kestrov
