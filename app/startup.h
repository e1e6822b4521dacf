// Kestrov — start-up of the window program (Qt).

#pragma once

namespace Kestrov {

class Form1;
class WindowServices;

// Shows the window and waits for drops; returns the program's exit status.
int RunWindow(int& argc, char** argv);

// Connects the window's drops, "Exit" and Esc to the conversion run and the
// program end.
void WireWindow(Form1& form, WindowServices& services);

// Chooses, before the toolkit starts, the platform it starts on: without a
// display the program still runs, on the offscreen platform. A display named
// on the command line ("-display :1") counts as one.
void PreparePlatform(bool displayNamed = false);

// Keeps the toolkit's own warnings (a display that does not answer, a missing
// runtime folder) off standard error, which a batch run keeps for its messages
// and a program without a display for its one line.
void QuietToolkitWarnings();

// The application's name, version and icon, once it has been created.
void NameApplication();

// True when the toolkit runs without a display to show anything on.
bool HasNoDisplay();

} // namespace Kestrov
