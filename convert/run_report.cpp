// Kestrov — what a conversion run reports when it returns.

#include "run_report.h"

namespace Kestrov {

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
