// Kestrov — the converter rules for a line too long to hold in memory.
//
// The line splitter passes such a line on in pieces (LongLineSink). An Ask or
// Event tag line is known from its start and is copied to the output as it
// comes. Any other line is known only at its end, and may then be written as
// a record whose first line depends on all of it: it is kept until then, in
// memory up to a limit and beyond that in a scratch file beside the input,
// which the system removes with the run. Lines that cannot be written are
// only looked at. So memory stays bounded whatever the line's length, and
// the output is the same, byte for byte, as if the line had been held whole.
// Where nothing else bounds the line (a pipe or a device, which may never
// end one), the line is bounded, whatever it starts with: beyond that the run
// fails, and the scratch file and the output go, so that an endless line
// cannot fill the disk. That bound is small enough that the run never keeps
// more than a few tens of MiB of it beside the user's files.
//
// The standard format reads every line whole: such a line is gathered in
// memory up to WholeLineLimit bytes (or the bound above, when that is less)
// and handed over whole; a longer one writes nothing, and the run names it
// as left out.

#pragma once

#include "converter.h"
#include "line_splitter.h"
#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kestrov {

class LongLines : public LongLineSink {
  public:
    static constexpr std::size_t DefaultKeptInMemory = std::size_t{8} << 20;
    // The longest line that nothing else bounds: a tag line or a position
    // line of 64 MiB is far beyond any a person or a program writes.
    static constexpr std::uint64_t KeptWithoutEnd = std::uint64_t{64} << 20;
    static constexpr std::uint64_t NoLimit = UINT64_MAX;
    // The most of a line the standard format gathers.
    static constexpr std::size_t WholeLineLimit = std::size_t{64} << 20;

    // `besidePath` names a file in the folder where a scratch file may go.
    // A line that may become a record is kept whole; a line of any kind
    // longer than `lineLimit` bytes fails with a "too large" error.
    LongLines(ConverterValues& values, NativeView besidePath,
              std::size_t keptInMemory = DefaultKeptInMemory, std::uint64_t lineLimit = NoLimit);

    bool Begin(std::string_view head) override { return Took(BeginLine(head)); }
    bool Piece(std::string_view piece) override { return Took(AddPiece(piece)); }
    bool End() override { return Took(EndLine()); }

    // The first failure, which made it refuse the line.
    const SystemError& Error() const { return error_; }

  private:
    SystemError BeginLine(std::string_view head);
    SystemError AddPiece(std::string_view piece);
    SystemError EndLine();
    bool Took(SystemError error) {
        if (error.Failed() && !error_.Failed())
            error_ = std::move(error);
        return !error_.Failed();
    }

    SystemError Keep(std::string_view bytes);
    SystemError WriteKept(OutputText& out);

    ConverterValues& values_;
    NativeString besidePath_;
    std::size_t keptInMemory_;
    std::uint64_t lineLimit_;

    LineStart start_ = LineStart::Ignored;
    std::string head_; // the line's first bytes, enough for the rules
    LineMarks marks_;
    AskAsEvent askAsEvent_;
    bool copying_ = false; // an Ask or Event tag line copied as it comes
    bool keeping_ = false; // another line that may become a record
    bool whole_ = false;   // a line gathered whole, in kept_
    bool tooLong_ = false; // one longer than it may be
    std::string kept_;
    Platform::File scratch_;      // what outgrew kept_, in order after it
    std::uint64_t lineBytes_ = 0; // of the line so far
    SystemError error_;
};

} // namespace Kestrov
