// Kestrov — start-up of the Qt program: batch mode or the window.

#pragma once

#include "platform.h"

namespace Kestrov {

class Form1;
class WindowServices;

// Converts the file named on the command line without a window, then ends
// the program. The toolkit is started only if a message has to be shown on a
// display.
[[noreturn]] void RunBatch(NativeView commandLine, int& argc, char** argv);

// Shows the window and waits for drops; returns the program's exit status.
int RunWindow(int& argc, char** argv);

// Connects the window's drops, "Exit" and Esc to the conversion run and the
// program end.
void WireWindow(Form1& form, WindowServices& services);

// Chooses, before the toolkit starts, the platform it starts on: without a
// display the program still runs, on the offscreen platform.
void PreparePlatform();

// Keeps the toolkit's own warnings (a display that does not answer, a missing
// runtime folder) off standard error, which a batch run keeps for its messages
// and a program without a display for its one line.
void QuietToolkitWarnings();

// True when the toolkit runs without a display to show anything on.
bool HasNoDisplay();

} // namespace Kestrov
