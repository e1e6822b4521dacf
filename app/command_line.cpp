// Kestrov — the command line: the batch switch and the path after it.

#include "command_line.h"
#include "upper_case.h"

namespace Kestrov {

namespace {

constexpr std::string_view BatchSwitch = "/NOUI";

} // namespace

bool IsBatchMode(NativeView commandLine) {
    const std::size_t units = CharacterUnits(commandLine, BatchSwitch.size());
    const NativeString head = UpperCase(commandLine.substr(0, units));
    return head.size() == BatchSwitch.size() &&
           std::equal(head.begin(), head.end(), BatchSwitch.begin(),
                      [](NativeChar unit, char want) { return unit == NativeChar(want); });
}

NativeString BatchInputPath(NativeView commandLine) {
    // The switch and the one character after it, whatever it is.
    return NativeString(Platform::WithoutIgnoredEnd(
        commandLine.substr(CharacterUnits(commandLine, BatchSwitch.size() + 1))));
}

} // namespace Kestrov
