// Kestrov — the converter rules for a line too long to hold in memory.
//
// The line reader passes such a line on in pieces (LongLineSink). An Ask or
// Event tag line is known from its start and is copied to the output as it
// comes. Any other line is known only at its end, and may then be written as
// a record whose first line depends on all of it: it is kept until then, in
// memory up to a limit and beyond that in a scratch file beside the input,
// which the system removes with the run. Lines that cannot be written are
// only looked at. So memory stays bounded whatever the line's length, and
// the output is the same, byte for byte, as if the line had been held whole.

#pragma once

#include "converter.h"
#include "line_reader.h"
#include "platform.h"

#include <cstddef>
#include <string>

namespace Kestrov {

class LongLines : public LongLineSink {
  public:
    static constexpr std::size_t DefaultKeptInMemory = std::size_t{8} << 20;

    // `besidePath` names a file in the folder where a scratch file may go.
    LongLines(ConverterValues& values, NativeView besidePath,
              std::size_t keptInMemory = DefaultKeptInMemory);

    SystemError Begin(std::string_view head) override;
    SystemError Piece(std::string_view piece) override;
    SystemError End() override;

  private:
    SystemError Keep(std::string_view bytes);
    SystemError WriteKept(OutputText& out);

    ConverterValues& values_;
    NativeString besidePath_;
    std::size_t keptInMemory_;

    LineStart start_ = LineStart::Ignored;
    std::string head_; // the line's first bytes, enough for the rules
    LineMarks marks_;
    AskAsEvent askAsEvent_;
    bool copying_ = false; // an Ask or Event tag line copied as it comes
    bool keeping_ = false; // another line that may become a record
    std::string kept_;
    Platform::File scratch_; // what outgrew kept_, in order after it
};

} // namespace Kestrov
