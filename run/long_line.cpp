// Kestrov — the converter rules for a line too long to hold in memory.

#include "long_line.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace Kestrov {

namespace {

// What the rules read of a long line's start: its tag name.
constexpr std::size_t HeadBytes = LongLineHead;
// The buffer size with which WriteKept reads the scratch file back.
constexpr std::size_t CopyBlock = std::size_t{1} << 20;

// "1 GiB", "64 KiB", "100 bytes".
std::string SizeText(std::uint64_t bytes) {
    // Divides by 1024 only while the value stays exact and a larger unit remains: 64 << 20 gives
    // "64 MiB", 1536 gives "1536 bytes", 1 << 40 gives "1024 GiB".
    constexpr const char* Units[] = {"bytes", "KiB", "MiB", "GiB"};
    std::size_t unit = 0;
    while (unit + 1 < std::size(Units) && bytes >= 1024 && bytes % 1024 == 0) {
        bytes /= 1024;
        ++unit;
    }
    return std::to_string(bytes) + " " + Units[unit];
}

} // namespace

LongLines::LongLines(ConverterValues& values, NativeView besidePath, std::size_t keptInMemory,
                     std::uint64_t lineLimit)
    : values_(values), besidePath_(besidePath), keptInMemory_(keptInMemory), lineLimit_(lineLimit) {
}

// One object serves every long line in turn, so each Begin resets all per-line state; the head
// then goes through AddPiece like any later piece, so it counts toward the limit and fills head_.
SystemError LongLines::BeginLine(std::string_view head) {
    ++values_.lineNumber;
    start_ = StartLine(values_, head);
    head_.clear();
    marks_ = {};
    askAsEvent_ = {};
    copying_ = CopiesTagLine(values_, start_);
    // Only an Other line can be kept for a record or gathered whole; tag and ignored lines need
    // neither.
    keeping_ = start_ == LineStart::Other && MayBeRecord(values_);
    whole_ = start_ == LineStart::Other && NeedsWholeLine(values_);
    tooLong_ = false;
    kept_.clear();
    lineBytes_ = 0;
    (void)scratch_.Close(); // closing removes it, and a failure has nothing to lose
    return AddPiece(head);
}

SystemError LongLines::AddPiece(std::string_view piece) {
    lineBytes_ += piece.size();
    // The piece that crosses the limit is used for nothing; the line fails and its scratch file
    // goes.
    if (lineBytes_ > lineLimit_) {
        (void)scratch_.Close(); // gone with what it held
        return Platform::TooLargeError("A line of the input is longer than " +
                                       SizeText(lineLimit_));
    }
    // substr clamps, so head_ never grows past HeadBytes however many pieces arrive.
    if (head_.size() < HeadBytes)
        head_.append(piece.substr(0, HeadBytes - head_.size()));
    switch (start_) {
    case LineStart::Ignored:
        return {};
    case LineStart::AskTag:
        if (copying_)
            askAsEvent_.Append(values_.pgnText, piece);
        return {};
    case LineStart::EventTag:
        if (copying_)
            values_.pgnText.Append(piece);
        return {};
    case LineStart::Other:
        if (whole_) {
            const std::uint64_t limit = std::min<std::uint64_t>(WholeLineLimit, lineLimit_);
            // Once too long, the line stays so: kept_ is emptied, nothing more is gathered, and
            // EndLine then leaves the line out.
            tooLong_ = tooLong_ || kept_.size() + piece.size() > limit;
            if (tooLong_)
                kept_ = {};
            else
                kept_.append(piece);
            return {};
        }
        // Marks come from every Other line not gathered whole; its bytes are kept only when it may
        // become a record.
        marks_.Add(piece);
        return keeping_ ? Keep(piece) : SystemError{};
    }
    return {};
}

SystemError LongLines::EndLine() {
    // Stays unset unless EndOtherLine runs the writer and copying the kept bytes fails.
    SystemError error;
    switch (start_) {
    case LineStart::Ignored:
        break;
    case LineStart::AskTag:
        if (copying_)
            askAsEvent_.Finish(values_.pgnText);
        EndTagLine(values_, start_);
        break;
    case LineStart::EventTag:
        EndTagLine(values_, start_);
        break;
    case LineStart::Other:
        if (whole_ && tooLong_)
            LeaveOutLongLine(values_);
        else
            EndOtherLine(values_, whole_ ? std::string_view(kept_) : std::string_view(head_),
                         marks_, [&](OutputText& out) { error = WriteKept(out); });
        break;
    }
    // With start_ back at Ignored, a piece arriving before the next Begin copies and keeps
    // nothing.
    start_ = LineStart::Ignored;
    kept_ = {};
    (void)scratch_.Close(); // as in Begin
    return error;
}

SystemError LongLines::Keep(std::string_view bytes) {
    // While no scratch file is open and the total fits, bytes stay in memory: with the default 8
    // MiB, a 5 MiB piece stays in kept_, and a second 5 MiB piece opens the file, which receives
    // the first 5 MiB and then the second.
    if (!scratch_.IsOpen() && kept_.size() + bytes.size() <= keptInMemory_) {
        kept_.append(bytes);
        return {};
    }
    if (!scratch_.IsOpen()) {
        if (SystemError error = Platform::CreateScratchFile(besidePath_, scratch_); error.Failed())
            return error;
        if (SystemError error = Platform::Write(scratch_, kept_); error.Failed())
            return error;
        // Once kept_ is emptied, every byte kept while the file is open is in the file, in order.
        kept_ = {};
    }
    return Platform::Write(scratch_, bytes);
}

SystemError LongLines::WriteKept(OutputText& out) {
    out.Append(kept_);
    if (!scratch_.IsOpen())
        return {};
    // The writes left the file at its end, so it is read back from its start after kept_, which is
    // empty once a file exists.
    if (SystemError error = Platform::Rewind(scratch_); error.Failed())
        return error;
    const std::unique_ptr<char[]> block(new char[CopyBlock]);
    for (;;) {
        std::size_t got = 0;
        if (SystemError error = Platform::Read(scratch_, block.get(), CopyBlock, got);
            error.Failed())
            return error;
        if (got == 0)
            return {};
        out.Append({block.get(), got});
    }
}

} // namespace Kestrov
