// Kestrov — the local files named in a dropped "text/uri-list".
//
// File managers do not all encode their lists: some send "file:///a/Set #2.fen"
// or raw non-ASCII bytes where a URL would hold "%23" and "%C3%A9". Reading
// the lines as URLs would cut such a name at "#" or "?". This reads each line
// as a file URL instead: the scheme and host are taken off, percent escapes
// are decoded, and every other byte is kept, so both forms name the file.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Kestrov {

// The local paths of `uriList` in order, as bytes. Lines that are comments,
// empty, or not file URLs of this machine are left out. `hostName` is this
// machine's name; "localhost" and an empty host always count as this machine.
std::vector<std::string> LocalFilesOfUriList(std::string_view uriList, std::string_view hostName);

} // namespace Kestrov
