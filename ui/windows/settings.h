// Kestrov — what the Windows program remembers between runs: the output
// format chosen in the window's context menu, under
// HKEY_CURRENT_USER\Software\Kestrov\Kestrov.

#pragma once

namespace Kestrov {

// False when nothing was chosen yet, or the value cannot be read.
bool StandardFormatSetting();

// Remembers the choice; a failure to write it is not worth a message.
void RememberStandardFormat(bool standard);

} // namespace Kestrov
