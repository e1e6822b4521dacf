// Kestrov — what the command line's names stand for on Windows, where the
// program and not the shell expands wildcards, and a shortcut stands for its
// target.

#include "named_files.h"
#include "shortcut.h"
#include "wildcards.h"

namespace Kestrov {

std::span<const Options::ToolkitOption> ToolkitOptions() {
    return {};
}

NamedFile FileNamed(NativeView given) {
    FileToConvert file = FileToOpen(given);
    return {std::move(file.path), std::move(file.error)};
}

std::vector<NativeString> NamesExpanded(const std::vector<NativeString>& names) {
    return ExpandWildcards(names);
}

} // namespace Kestrov
