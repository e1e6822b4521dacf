// The progress percentage: rounding, when it is worked out again, and the
// sizes it cannot use.

#include "check.h"
#include "progress.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Kestrov;

namespace {

// The percentages shown while `consumed` runs through the given values.
std::vector<int> Shown(std::int64_t size, const std::vector<std::int64_t>& consumed) {
    // Update runs only when Due says a change is possible, and only updates that report Changed
    // are recorded.
    Progress progress(size);
    std::vector<int> shown;
    for (const std::int64_t bytes : consumed)
        if (progress.Due(bytes) && progress.Update(bytes) == Progress::Step::Changed)
            shown.push_back(progress.Shown());
    return shown;
}

} // namespace

TEST_CASE("progress: rounds half to even") {
    // Eighths: 12.5 → 12, 37.5 → 38, 62.5 → 62, 87.5 → 88.
    CHECK_EQ(Shown(8, {1, 2, 3, 4, 5, 6, 7, 8}),
             (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
    // 13.5 → 14 (27 of 200), 0.5 → 0 (1 of 200).
    CHECK_EQ(Shown(200, {1, 27}), (std::vector<int>{0, 14}));
}

TEST_CASE("progress: every change is seen, each only once, byte by byte") {
    for (const std::int64_t size : {1, 3, 7, 99, 100, 101, 199, 1000, 4095, 123457}) {
        Progress progress(size);
        std::vector<int> shown;
        for (std::int64_t bytes = 1; bytes <= size; ++bytes) {
            // Due may skip a byte only when the shown value already equals the exact percentage
            // rounded half to even, which nearbyint does under the default rounding mode.
            if (!progress.Due(bytes)) {
                // Skipping must never hide a change.
                const double exact = static_cast<double>(bytes) / static_cast<double>(size) * 100.0;
                CHECK_ROW(std::to_string(size) + " at " + std::to_string(bytes),
                          CHECK_EQ(static_cast<int>(std::nearbyint(exact)), progress.Shown()));
                continue;
            }
            if (progress.Update(bytes) == Progress::Step::Changed)
                shown.push_back(progress.Shown());
        }
        // Every run ends at 100, and the shown values rise strictly: sorted, with no two equal
        // neighbours.
        CHECK_ROW(std::to_string(size), CHECK(!shown.empty() && shown.back() == 100));
        CHECK_ROW(std::to_string(size), CHECK(std::is_sorted(shown.begin(), shown.end())));
        CHECK_ROW(std::to_string(size),
                  CHECK(std::adjacent_find(shown.begin(), shown.end()) == shown.end()));
    }
}

// A size of 0 yields no percentage: Update reports Same, and Due stays false even after a million
// bytes.
TEST_CASE("progress: an unknown size shows nothing") {
    CHECK_EQ(Shown(0, {1, 5, 100}), std::vector<int>{});
    Progress progress(0);
    CHECK_EQ(progress.Update(10), Progress::Step::Same);
    CHECK(!progress.Due(1'000'000));
}

// Percentages past 100 are still shown, 3276 of 10 bytes giving 32760; one byte more, giving
// 32770, is reported as out of range.
TEST_CASE("progress: out of range when the file grew far past its size") {
    Progress progress(10);
    CHECK_EQ(progress.Update(3276), Progress::Step::Changed);
    CHECK_EQ(progress.Shown(), 32760);
    CHECK_EQ(progress.Update(3277), Progress::Step::OutOfRange);
}
