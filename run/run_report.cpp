// Kestrov — what a conversion run reports when it returns.

#include "run_report.h"

#include <algorithm>

namespace Kestrov {

// Joins the lines with `separator` between them, never before the first or after the last; no
// lines give an empty string. The test compares addresses, not text, so two equal lines still get
// a separator between them.
std::string RunMessage::Text(std::string_view separator) const {
    std::string text;
    for (const std::string& line : lines) {
        if (&line != &lines.front())
            text += separator;
        text += line;
    }
    return text;
}

namespace {

// "line 4", "lines 4, 9 and 12", "lines 4, 9, 12, 20, 31 and 7 more".
template <std::size_t Count>
std::string LineNumbers(const typename LinesByFault<Count>::Fault& lines) {
    std::string text = lines.count == 1 ? "line " : "lines ";
    // Only the first ShownLines numbers are listed. When count is larger, no shown line is the
    // last one, so they are all joined by ", " and " and N more" follows.
    const std::uint64_t shown =
        std::min<std::uint64_t>(lines.count, LinesByFault<Count>::ShownLines);
    for (std::size_t i = 0; i < shown; ++i)
        text += (i == 0                 ? ""
                 : i + 1 == lines.count ? " and "
                                        : ", ") +
                std::to_string(lines.firstLines[i]);
    if (lines.count > shown)
        text += " and " + std::to_string(lines.count - shown) + " more";
    return text;
}

// "line 4: FAULT; lines 7 and 9: FAULT" for the faults of `lines` whose
// names are given.
template <std::size_t Count>
std::string ByFault(const LinesByFault<Count>& lines, const char* const* names, std::size_t first,
                    std::size_t end) {
    std::string text;
    // Covers the faults from `first` up to, not including, `end`. Faults with no lines are
    // skipped, so the text is empty when none of them has any.
    for (std::size_t fault = first; fault < end; ++fault) {
        if (lines.faults[fault].count == 0)
            continue;
        if (!text.empty())
            text += "; ";
        text += LineNumbers<Count>(lines.faults[fault]) + ": " + names[fault];
    }
    return text;
}

} // namespace

// Each outcome picks its message; no message (nullopt) means nothing to show, as after a stop, or
// a write with nothing left out or warned.
std::optional<RunMessage> RunReport::Message() const {
    switch (outcome) {
    case RunOutcome::WrongExtension:
        return RunMessage{{"Please enter a FEN file!"}, MessageIcon::Critical};
    case RunOutcome::Failed:
        return RunMessage{{"Error " + std::to_string(error.code), error.description},
                          MessageIcon::Critical};
    case RunOutcome::NothingToConvert:
        // Left-out lines can explain why nothing was written, so their text joins the failure
        // line.
        if (leftOut.total != 0)
            return RunMessage{{"Conversion failed due to invalid FEN file!", LeftOutText()},
                              MessageIcon::Exclamation};
        return RunMessage{{"Conversion failed due to invalid FEN file!"}, MessageIcon::Exclamation};
    case RunOutcome::Stopped:
        return std::nullopt;
    case RunOutcome::Written:
        break;
    }
    // For a written file, the left-out lines come before the warnings, one message line each.
    RunMessage message{{}, MessageIcon::Exclamation};
    if (leftOut.total != 0)
        message.lines.push_back(LeftOutText());
    if (warned.total != 0)
        message.lines.push_back(WarnedText());
    if (message.lines.empty())
        return std::nullopt;
    return message;
}

// Position lines that wrote no record, in the standard format: their first
// field is no board a reader could set up, or they are too long to be read
// whole; by fault, with the numbers of their first few lines.
std::string RunReport::LeftOutText() const {
    // The names are indexed by fault, so their order must follow LeftOutLines' faults.
    constexpr const char* Faults[LeftOutLines::FaultCount] = {
        "not eight ranks", "a rank not of eight squares", "a character that is no piece",
        "a line too long to be read whole"};
    std::string text = leftOut.total == 1
                           ? "1 position was left out: its line holds no valid board ("
                           : std::to_string(leftOut.total) +
                                 " positions were left out: their lines hold no valid board (";
    return text + ByFault(leftOut, Faults, 0, LeftOutLines::FaultCount) + ").";
}

// Lines written with a warning: positions that PGN readers refuse, or whose
// castling rights or en-passant square were dropped; tag values cut.
std::string RunReport::WarnedText() const {
    // Indexed by fault like the faults of WarnedLines. ByFault below covers only the position
    // faults, those under PositionFaultCount; tag cuts get their own sentence after it.
    constexpr const char* Faults[WarnedLines::FaultCount] = {
        "no king of a side",
        "more than one king of a side",
        "a pawn on the first or last rank",
        "more than 16 pieces of a side",
        "the side not to move in check",
        "castling rights without king and rook on their squares, dropped",
        "an en-passant square that cannot be, dropped",
        ""};
    std::string text;
    if (warned.positions != 0)
        text += (warned.positions == 1
                     ? std::string("1 position was written that PGN readers may refuse (")
                     : std::to_string(warned.positions) +
                           " positions were written that PGN readers may refuse (") +
                ByFault(warned, Faults, 0, PositionFaultCount) + ").";
    // When both sentences are present, they are joined by a single space.
    const auto& cuts = warned.faults[WarnedLines::TagValueCut];
    if (cuts.count != 0)
        text += std::string(text.empty() ? "" : " ") +
                (cuts.count == 1 ? std::string("1 tag value was cut")
                                 : std::to_string(cuts.count) + " tag values were cut") +
                " to fit a tag line of 255 bytes (" + LineNumbers<WarnedLines::FaultCount>(cuts) +
                ").";
    return text;
}

// Only a wrong extension or a stop ends the program; the caller goes on after any other outcome.
bool RunReport::EndsProgram() const {
    return outcome == RunOutcome::WrongExtension || outcome == RunOutcome::Stopped;
}

// A stop gives the same status as a clean write. A written file with lines left out or warned
// reports a warning.
ExitStatus RunReport::Status() const {
    switch (outcome) {
    case RunOutcome::Written:
        return leftOut.total != 0 || warned.total != 0 ? ExitWrittenWithWarning : ExitWritten;
    case RunOutcome::Stopped:
        return ExitWritten;
    case RunOutcome::NothingToConvert:
        return ExitNothingToConvert;
    case RunOutcome::WrongExtension:
        return ExitWrongExtension;
    case RunOutcome::Failed:
        break;
    }
    return ExitRunFailure;
}

} // namespace Kestrov

namespace Kestrov {

// The rank is 0 for ExitWritten and 1 for ExitWrittenWithWarning; every other status ranks 2 plus
// its own value. So any other status is worse than both, the higher value wins among them, and a
// tie returns `a`.
ExitStatus WorseStatus(ExitStatus a, ExitStatus b) {
    const auto rank = [](ExitStatus status) {
        return status == ExitWritten              ? 0
               : status == ExitWrittenWithWarning ? 1
                                                  : 2 + static_cast<int>(status);
    };
    return rank(a) >= rank(b) ? a : b;
}

} // namespace Kestrov
