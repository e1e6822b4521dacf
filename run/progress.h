// Kestrov — the percentage of the input read, as the progress display shows it.
//
// The bytes read so far over the file's size, times 100, rounded to the
// nearest whole number with ties to the even one. The shown value can only
// change once the bytes read pass the next rounding boundary, so until then
// Due() is one comparison.

#pragma once

#include <cstdint>

namespace Kestrov {

class Progress {
  public:
    enum class Step { Same, Changed, OutOfRange };

    // `endLocation` is the file's size in bytes; 0 means unknown (a file that
    // measured empty and still had lines): then nothing is ever shown.
    explicit Progress(std::int64_t endLocation) : endLocation_(endLocation) {}

    bool Due(std::int64_t consumed) const { return consumed >= nextCheck_; }

    // Works out the percentage after `consumed` bytes: Changed when it differs
    // from the one shown (then Shown() is the new one), OutOfRange when it
    // does not fit a 16-bit number (a file that grew while it was read).
    Step Update(std::int64_t consumed);

    int Shown() const { return shown_; }

  private:
    std::int64_t endLocation_;
    std::int64_t nextCheck_ = 0;
    int shown_ = -1; // nothing shown yet
};

} // namespace Kestrov
