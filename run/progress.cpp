// Kestrov — the percentage of the input read, as the progress display shows it.

#include "progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrov {

Progress::Step Progress::Update(std::int64_t consumed) {
    if (endLocation_ <= 0) {
        nextCheck_ = std::numeric_limits<std::int64_t>::max();
        return Step::Same;
    }
    // nearbyint rounds half to even in the default rounding mode.
    const double value =
        std::nearbyint(static_cast<double>(consumed) / static_cast<double>(endLocation_) * 100.0);
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return Step::OutOfRange;
    const int percentage = static_cast<int>(value);
    const Step step = percentage != shown_ ? Step::Changed : Step::Same;
    shown_ = percentage;
    // The next value can only come at (shown + 0.5) per cent of the file; a
    // byte's margin covers the rounding of the division.
    const auto boundary =
        static_cast<std::int64_t>((shown_ + 0.5) * static_cast<double>(endLocation_) / 100.0);
    nextCheck_ = std::max(consumed + 1, boundary - 1);
    return step;
}

} // namespace Kestrov
