// Kestrov — the local files named in a dropped "text/uri-list".

#include "uri_list.h"

namespace Kestrov {

namespace {

// Gives the value of one hex digit in either case, or -1 for any other byte, so one call both
// tests a digit and yields its value.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%41" becomes "A"; a "%" not followed by two hex digits stays as it is.
std::string PercentDecoded(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        // An escape needs two hex digits after the "%", so a "%" in the last two bytes is kept as
        // it is. After a decode, `at += 2` and the loop's step skip both digits. For example,
        // "a%2Fb" becomes "a/b" and "50%" stays "50%".
        if (text[at] == '%' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 &&
            HexValue(text[at + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
            at += 2;
        } else {
            bytes += text[at];
        }
    }
    return bytes;
}

// Only the text's letters are folded to lower case, so `prefix` must already be lower case, as
// "file:" and "localhost" are.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != prefix[i])
            return false;
    }
    return true;
}

// The path of one "file:" line, or an empty string when it names none here.
std::string LocalPath(std::string_view line, std::string_view hostName) {
    constexpr std::string_view Scheme = "file:";
    if (!StartsWithNoCase(line, Scheme))
        return {};
    line.remove_prefix(Scheme.size());
    if (line.starts_with("//")) { // an authority: the host, up to the path's "/"
        line.remove_prefix(2);
        const std::size_t slash = line.find('/');
        if (slash == std::string_view::npos)
            return {};
        const std::string_view host = line.substr(0, slash);
        // "localhost" matches in any case but only at exactly nine bytes, so "localhost2" is
        // another machine. `hostName` is compared byte for byte.
        const bool here = host.empty() || host == hostName ||
                          (host.size() == 9 && StartsWithNoCase(host, "localhost"));
        if (!here)
            return {};
        line.remove_prefix(slash);
    }
    // A relative "file:a.fen" names no path here.
    if (!line.starts_with('/'))
        return {};
    return PercentDecoded(line);
}

} // namespace

std::vector<std::string> LocalFilesOfUriList(std::string_view uriList, std::string_view hostName) {
    std::vector<std::string> files;
    while (!uriList.empty()) {
        // A line ends at either CR or LF. For "a\r\nb", the CR ends "a", the LF then yields an
        // empty line that is skipped, and "b" is read last.
        const std::size_t end = uriList.find_first_of("\r\n");
        const std::string_view line = uriList.substr(0, end);
        uriList.remove_prefix(end == std::string_view::npos ? uriList.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        // An empty result means the line was not a local file URL.
        if (std::string path = LocalPath(line, hostName); !path.empty())
            files.push_back(std::move(path));
    }
    return files;
}

} // namespace Kestrov
