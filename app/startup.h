// Kestrov — the command line and the choice between window and batch mode.

#pragma once

#include <QString>

namespace Kestrov {

class Form1;
class RunServices;

// The command-line text after the program's name, as one unsplit string.
// Windows hands it over as it is; elsewhere the arguments are joined with
// single blanks.
QString RawCommandLine(int argc, char** argv);

// True when the command line starts with the "/NOUI" switch, in any case.
bool IsBatchMode(const QString& commandLine);

// The path of a batch run: the text after the switch and one separator.
QString BatchInputPath(const QString& commandLine);

// Chooses, before any window is shown, the platform Qt starts on: without a
// display the program still runs, on the offscreen platform.
void PreparePlatform();

// Keeps the toolkit's own warnings (a display that does not answer, a missing
// runtime folder) off standard error, which a batch run keeps for its messages
// and a program without a display for its one line.
void QuietToolkitWarnings();

// True when the program runs without a display to show anything on.
bool HasNoDisplay();

// The window's Load event: in batch mode it hides the window and converts the
// file named on the command line, which ends the program. Otherwise it returns
// and the window is shown.
void Form1Load(Form1& form, const QString& commandLine, RunServices& services);

} // namespace Kestrov
