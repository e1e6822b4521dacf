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

NativeString FileNamed(NativeView given) {
    return FileToOpen(given);
}

std::vector<NativeString> FilesNamed(const std::vector<NativeString>& names) {
    std::vector<NativeString> files = ExpandWildcards(names);
    for (NativeString& file : files)
        file = FileToOpen(file);
    return files;
}

} // namespace Kestrov
