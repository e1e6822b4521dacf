// Kestrov — what a conversion run reports when it returns.

#include "run_report.h"

namespace Kestrov {

// Joins the lines with `separator` between them and none at either end, so {"a", "b"} joined with
// "\r\n" gives "a\r\nb", and no lines give an empty text.
std::string RunMessage::Text(std::string_view separator) const {
    std::string text;
    for (const std::string& line : lines) {
        // Comparing addresses rather than text finds the first element even when a later line
        // holds the same words.
        if (&line != &lines.front())
            text += separator;
        text += line;
    }
    return text;
}

// Stopped, and Written with no position left out, show nothing; every other outcome has a fixed
// message.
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
    // What a written file lacks, in the standard format: position lines
    // whose first field is no board a reader could set up.
    if (positionsLeftOut == 0)
        return std::nullopt;
    // One position takes the singular sentence; any other count is spelled out, so 3 reads "3
    // positions were left out: their lines hold no valid board."
    return RunMessage{{positionsLeftOut == 1
                           ? "1 position was left out: its line holds no valid board."
                           : std::to_string(positionsLeftOut) +
                                 " positions were left out: their lines hold no valid board."},
                      MessageIcon::Exclamation};
}

bool RunReport::EndsProgram() const {
    return outcome == RunOutcome::WrongExtension || outcome == RunOutcome::Stopped;
}

// A stopped run exits with the status of a written one, 0.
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
    // Failed, and any value outside the enum, give 1.
    return ExitRunFailure;
}

} // namespace Kestrov
