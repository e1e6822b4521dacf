// Kestrov — the conversion run: one position file in, one PGN file beside it.

#pragma once

#include "run_services.h"

#include <QString>

namespace Kestrov::Module1 {

// Converts the position file named by `inputPath` (double quotes allowed)
// into a ".PGN" file beside it, reporting progress and every failure through
// `services`. In batch mode every exit ends the program. Returns how the run
// went, as the exit status a batch run ends with.
ExitStatus ConvertFile(const QString& inputPath, RunServices& services);

// The output path for an input path with its quotes removed: the folder as
// given, the file name upper-cased with its last four characters turned into
// ".PGN". Only meaningful for a path whose name ends in ".FEN" in any case.
QString OutputPathFor(const QString& path);

} // namespace Kestrov::Module1
