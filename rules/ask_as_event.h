// Kestrov — an Ask tag line read as an Event tag line: every "Ask" in it
// turned into "Event", left to right.

#pragma once

#include "output_text.h"

#include <string>
#include <string_view>

namespace Kestrov {

// Passes the text on, piece by piece, with every "Ask" turned into "Event".
template <typename Emit> void AskAsEventPieces(std::string_view text, Emit&& emit) {
    constexpr std::string_view Ask = "Ask";
    for (std::size_t at = text.find(Ask); at != std::string_view::npos; at = text.find(Ask)) {
        emit(text.substr(0, at));
        emit(std::string_view("Event"));
        text.remove_prefix(at + Ask.size());
    }
    emit(text);
}

// Copies text with every "Ask" turned into "Event", left to right, when the
// text comes in pieces: an "A" or "As" at the end of a piece waits for the next.
class AskAsEvent {
  public:
    void Append(OutputText& out, std::string_view piece);
    void Finish(OutputText& out); // the line's end: what waited is copied as it is

  private:
    std::string waiting_;
};

} // namespace Kestrov
