// Kestrov — a message as a line of text, for standard error or a console.

#pragma once

#include "platform.h"

#include <string>
#include <string_view>

namespace Kestrov {

// "kestrov: PATH: message", the message's lines joined by blanks, with a line
// end; without a path, "kestrov: message".
std::string MessageLine(NativeView path, std::string_view text);

} // namespace Kestrov
