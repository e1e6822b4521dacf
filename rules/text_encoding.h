// Kestrov — the text of a line as UTF-8.
//
// PGN readers today expect UTF-8. A position file's text is taken as UTF-8
// when it is valid UTF-8, else as Windows-1252, the encoding Windows editors
// wrote such files in (ASCII, Latin-1's letters, and typographic quotes and
// dashes in 0x80-0x9f). The five bytes Windows-1252 leaves undefined are
// read as blanks.

#pragma once

#include <string>
#include <string_view>

namespace Kestrov {

// The byte-order mark some editors put at the start of a UTF-8 file.
inline constexpr std::string_view ByteOrderMark = "\xef\xbb\xbf";

// Whether the text is valid UTF-8 (ASCII included): no stray continuation
// byte, no overlong form, no surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

// Appends text read as Windows-1252, in UTF-8.
void AppendWindows1252AsUtf8(std::string& out, std::string_view text);

} // namespace Kestrov
