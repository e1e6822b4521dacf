// Kestrov — the progress line of a batch run on a terminal.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Kestrov {

// "kestrov: NAME: 42 % (file 1 of 3)", three columns narrower than
// `columns` at least (0: not known, taken as 80), so that the terminal never
// wraps it, nor the "^C" it echoes after it, and a redraw stays on its line. A long NAME is
// shortened in the middle ("set...fen"); on a very narrow terminal the program's name and the file
// count go first, then the file's. Control characters and bytes that are not UTF-8 in the name show
// as "?", as ls shows them: the line is the terminal's text, not its commands.
std::string ProgressLine(std::string_view name, std::string_view percentage, std::size_t index,
                         std::size_t count, int columns);

// The columns a UTF-8 text takes on a terminal, counted generously: a
// character of the wide East Asian and pictograph blocks counts 2, any other
// (a combining one too) 1, so a line measured here never takes more.
std::size_t TerminalWidth(std::string_view text);

} // namespace Kestrov
