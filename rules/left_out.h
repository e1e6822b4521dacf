// Kestrov — the lines a run names in its message, by fault.
//
// In the standard format a line whose first field looks like a board (it
// holds a "/") but is none writes no record, and neither does a line too
// long to be read whole. Other positions are written, but some have faults
// that PGN readers refuse, and a tag value may be cut to fit PGN's lines.
// The run counts such lines by their fault and keeps the numbers of the
// first few of each, so that its message can say where they are.

#pragma once

#include "board_check.h"
#include "position_check.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kestrov {

template <std::size_t Count> struct LinesByFault {
    static constexpr std::size_t FaultCount = Count;
    static constexpr std::size_t ShownLines = 5; // line numbers kept per fault

    struct Fault {
        std::uint64_t count = 0;
        std::array<std::uint64_t, ShownLines> firstLines{}; // from 1; as many as count allows
    };

    std::uint64_t total = 0; // lines, each counted once
    std::array<Fault, Count> faults{};

    void AddFault(std::size_t fault, std::uint64_t lineNumber) {
        Fault& kept = faults[fault];
        if (kept.count < ShownLines)
            kept.firstLines[kept.count] = lineNumber;
        ++kept.count;
    }
};

// Position lines that wrote no record: the faults of BoardFault but None,
// and a line too long to be read whole.
struct LeftOutLines : LinesByFault<4> {
    static constexpr std::size_t TooLong = 3;

    void Add(BoardFault fault, std::uint64_t lineNumber) {
        AddFault(static_cast<std::size_t>(fault) - 1, lineNumber);
        ++total;
    }
    void AddTooLong(std::uint64_t lineNumber) {
        AddFault(TooLong, lineNumber);
        ++total;
    }
};

// Lines written with a warning: positions with the faults of PositionFault,
// and tag lines whose value was cut.
struct WarnedLines : LinesByFault<PositionFaultCount + 1> {
    static constexpr std::size_t TagValueCut = PositionFaultCount;

    std::uint64_t positions = 0; // position lines with a fault

    void Add(PositionFaults found, std::uint64_t lineNumber) {
        for (std::size_t fault = 0; fault < PositionFaultCount; ++fault)
            if (found & (1u << fault))
                AddFault(fault, lineNumber);
        ++positions;
        ++total;
    }
    void AddCut(std::uint64_t lineNumber) {
        AddFault(TagValueCut, lineNumber);
        ++total;
    }
};

} // namespace Kestrov
