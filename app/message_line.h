// Kestrov — a message as a line of text, for standard error or a console.

#pragma once

#include "platform.h"
#include "run_report.h"

#include <string>
#include <string_view>

namespace Kestrov {

// "kestrov: PATH: message", the message's lines (or CR LF-separated text)
// joined by blanks, with a line end; without a path, "kestrov: message".
std::string MessageLine(NativeView path, std::string_view text);
std::string MessageLine(NativeView path, const RunMessage& message);

// A path as a message names it: as it is, or, when it holds a control
// character (a line end, a tab), in single quotes with that character, a
// quote and a backslash written as C escapes ('a\nb.fen'), as GNU tools
// quote a name, so that the message stays one line.
std::string PathInMessage(NativeView path);

} // namespace Kestrov
