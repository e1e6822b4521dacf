// Kestrov — the position lines a run left out, and why.
//
// In the standard format a line whose first field looks like a board (it
// holds a "/") but is none writes no record. The run counts such lines by
// their fault and keeps the numbers of the first few of each, so that its
// message can say where they are.

#pragma once

#include "fen_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kestrov {

struct LeftOutLines {
    static constexpr std::size_t FaultCount = 3; // the faults but BoardFault::None
    static constexpr std::size_t ShownLines = 5; // line numbers kept per fault

    struct Fault {
        std::uint64_t count = 0;
        std::array<std::uint64_t, ShownLines> firstLines{}; // from 1; as many as count allows
    };

    std::uint64_t total = 0;
    std::array<Fault, FaultCount> faults{}; // by BoardFault, less one

    void Add(BoardFault fault, std::uint64_t lineNumber) {
        Fault& kept = faults[static_cast<std::size_t>(fault) - 1];
        if (kept.count < ShownLines)
            kept.firstLines[kept.count] = lineNumber;
        ++kept.count;
        ++total;
    }
};

} // namespace Kestrov
