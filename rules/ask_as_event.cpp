// Kestrov — an Ask tag line read as an Event tag line.

#include "ask_as_event.h"

namespace Kestrov {

void AskAsEvent::Append(OutputText& out, std::string_view piece) {
    constexpr std::string_view Ask = "Ask";
    // What waits is "A" or "As": an "Ask" only if this piece ends it.
    if (!waiting_.empty()) {
        const std::string_view rest = Ask.substr(waiting_.size());
        if (piece.size() < rest.size() && rest.starts_with(piece)) {
            waiting_ += piece;
            return;
        }
        if (piece.starts_with(rest)) {
            out.Append("Event");
            piece.remove_prefix(rest.size());
        } else {
            out.Append(waiting_);
        }
        waiting_.clear();
    }
    const std::size_t keep = piece.ends_with("As") ? 2 : piece.ends_with('A') ? 1 : 0;
    AskAsEventPieces(piece.substr(0, piece.size() - keep),
                     [&out](std::string_view part) { out.Append(part); });
    waiting_ = piece.substr(piece.size() - keep);
}

void AskAsEvent::Finish(OutputText& out) {
    out.Append(waiting_);
    waiting_.clear();
}

} // namespace Kestrov
