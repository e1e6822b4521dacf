// Kestrov — what a conversion run reports when it returns.

#include "run_report.h"

#include <algorithm>

namespace Kestrov {

std::string RunMessage::Text(std::string_view separator) const {
    std::string text;
    for (const std::string& line : lines) {
        if (&line != &lines.front())
            text += separator;
        text += line;
    }
    return text;
}

std::optional<RunMessage> RunReport::Message() const {
    switch (outcome) {
    case RunOutcome::WrongExtension:
        return RunMessage{{"Please enter a FEN file!"}, MessageIcon::Critical};
    case RunOutcome::Failed:
        return RunMessage{{"Error " + std::to_string(error.code), error.description},
                          MessageIcon::Critical};
    case RunOutcome::NothingToConvert:
        return RunMessage{{"Conversion failed due to invalid FEN file!"}, MessageIcon::Exclamation};
    case RunOutcome::Stopped:
        return std::nullopt;
    case RunOutcome::Written:
        break;
    }
    return LeftOutMessage();
}

// What a written file lacks, in the standard format: position lines whose
// first field is no board a reader could set up, by fault, with the numbers
// of their first few lines.
std::optional<RunMessage> RunReport::LeftOutMessage() const {
    if (leftOut.total == 0)
        return std::nullopt;
    constexpr const char* Faults[LeftOutLines::FaultCount] = {
        "not eight ranks", "a rank not of eight squares", "a character that is no piece"};
    std::string text = leftOut.total == 1
                           ? "1 position was left out: its line holds no valid board ("
                           : std::to_string(leftOut.total) +
                                 " positions were left out: their lines hold no valid board (";
    const char* separator = "";
    for (std::size_t fault = 0; fault < LeftOutLines::FaultCount; ++fault) {
        const LeftOutLines::Fault& lines = leftOut.faults[fault];
        if (lines.count == 0)
            continue;
        text += separator;
        text += lines.count == 1 ? "line " : "lines ";
        const std::uint64_t shown = std::min<std::uint64_t>(lines.count, LeftOutLines::ShownLines);
        for (std::size_t i = 0; i < shown; ++i)
            text += (i == 0                 ? ""
                     : i + 1 == lines.count ? " and "
                                            : ", ") +
                    std::to_string(lines.firstLines[i]);
        if (lines.count > shown)
            text += " and " + std::to_string(lines.count - shown) + " more";
        text += ": ";
        text += Faults[fault];
        separator = "; ";
    }
    return RunMessage{{text + ")."}, MessageIcon::Exclamation};
}

bool RunReport::EndsProgram() const {
    return outcome == RunOutcome::WrongExtension || outcome == RunOutcome::Stopped;
}

ExitStatus RunReport::Status() const {
    switch (outcome) {
    case RunOutcome::Written:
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
