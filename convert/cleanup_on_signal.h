// Kestrov — removing a half-written output file when the program is stopped.
//
// SIGTERM, SIGINT and SIGHUP would otherwise leave the temporary of an output
// being written behind. The handlers remove it, then end the program by the
// same signal, so the caller still sees how it ended.

#pragma once

#include <string_view>

namespace Kestrov {

// Installs the handlers; call once at program start. A signal that was ignored
// when the program started (as under nohup) stays ignored.
void InstallSignalCleanup();

// Names the file a signal removes, as the bytes of its native path; call it
// before the file is created. Returns false, and names none, when the path is
// too long to keep.
bool RemoveOnSignal(std::string_view nativePath);

// No file to remove any more: it was renamed into place or removed.
void KeepOnSignal();

} // namespace Kestrov
