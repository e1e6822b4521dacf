// Kestrov — what the command line's names stand for on POSIX: the shell
// expanded any wildcards, and a name is the file it names.

#include "named_files.h"
#include "command_line.h"

namespace Kestrov {

std::span<const Options::ToolkitOption> ToolkitOptions() {
    return QtOptions;
}

NamedFile FileNamed(NativeView given) {
    return {NativeString(given), {}};
}

std::vector<NativeString> NamesExpanded(const std::vector<NativeString>& names) {
    return names;
}

} // namespace Kestrov
