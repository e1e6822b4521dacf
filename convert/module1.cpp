// Kestrov — the conversion run.

#include "module1.h"
#include "converter.h"
#include "line_reader.h"
#include "native_file.h"
#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>

namespace Kestrov::Module1 {

namespace {

constexpr int MinimumOutputLength = 10;
const QString StartProgress = QStringLiteral("0%");

QString ErrorMessage(const SystemError& error) {
    return QStringLiteral("Error ") + QString::number(error.code) + QStringLiteral("\r\n") +
           error.description;
}

// The percentage of the input read so far, rounded half to even. Empty when
// the size is unknown (a file that measured zero bytes and still had lines);
// then the progress display keeps its text and the conversion goes on.
std::optional<std::int16_t> Percentage(std::int64_t consumed, std::int64_t endLocation,
                                       SystemError& error) {
    if (endLocation <= 0)
        return std::nullopt;
    const double value = std::nearbyint(static_cast<double>(consumed) / endLocation * 100.0);
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        error = SystemErrorOf(ERANGE);
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

// The percentage shown can only change once the bytes read pass the next
// rounding boundary, (shown + 0.5) per cent of the file; a byte's margin covers
// the rounding of the division. Skipping the division until then keeps the
// per-line work small on files of millions of lines.
std::int64_t NextPercentageAt(std::int64_t consumed, int shown, std::int64_t endLocation) {
    if (endLocation <= 0 || shown < 0)
        return consumed + 1;
    const auto boundary =
        static_cast<std::int64_t>((shown + 0.5) * static_cast<double>(endLocation) / 100.0);
    return std::max(consumed + 1, boundary - 1);
}

// Reads the whole input through the converter rules, showing progress.
// Returns false when the run must stop: `error` tells a failure from a program end.
bool ReadInput(const QString& path, ConverterValues& values, RunServices& services,
               SystemError& error) {
    LineReader reader;
    if ((error = reader.Open(path)).failed())
        return false;
    const std::int64_t endLocation = reader.Size();

    ResetConverter(values);
    // Room for about the output of an ordinary file, so that the text rarely has
    // to move while it grows; pages that stay unused cost no memory.
    try {
        values.pgnText.reserve(static_cast<std::size_t>(endLocation + endLocation / 4 + 4096));
    } catch (const std::exception&) {
        // Too large to ask for at once: the text grows as needed instead.
    }

    int shown = -1;
    std::int64_t nextCheck = 0; // no new percentage can come before this many bytes
    std::string_view line;
    for (;;) {
        const LineReader::Result result = reader.Next(line, error);
        if (result == LineReader::Result::Failed)
            return false;
        if (result == LineReader::Result::End)
            break;

        ApplyRules(values, line);

        if (reader.Consumed() >= nextCheck) {
            const auto percentage = Percentage(reader.Consumed(), endLocation, error);
            if (error.failed())
                return false;
            // Setting the same text again changes nothing a user could see.
            if (percentage && *percentage != shown) {
                shown = *percentage;
                services.SetProgressText(QString::number(shown) + QStringLiteral(" %"));
            }
            nextCheck = NextPercentageAt(reader.Consumed(), shown, endLocation);
        }
        if (!services.PumpEvents())
            return false;
    }
    return true;
}

ExitStatus EndRun(ExitStatus status, RunServices& services) {
    if (services.IsBatchMode())
        services.EndProgram(status);
    return status;
}

ExitStatus ReportFailure(const SystemError& error, RunServices& services) {
    services.SetProgressText(StartProgress);
    services.ShowMessage(ErrorMessage(error), MessageIcon::Critical);
    return EndRun(ExitRunFailure, services);
}

} // namespace

QString OutputPathFor(const QString& path) {
    const qsizetype nameStart = FileNameStart(path);
    QString name = path.mid(nameStart).toUpper();
    name.chop(4);
    return path.left(nameStart) + name + QStringLiteral(".PGN");
}

ExitStatus ConvertFile(const QString& inputPath, RunServices& services) {
    // The extension test ignores case; the file is opened under its own name,
    // since a file system may tell upper from lower case.
    QString path = inputPath;
    path.remove(u'"');
    if (!path.toUpper().endsWith(QStringLiteral(".FEN"))) {
        services.SetProgressText(StartProgress);
        services.ShowMessage(QStringLiteral("Please enter a FEN file!"), MessageIcon::Critical);
        services.EndProgram(ExitWrongExtension);
        return ExitWrongExtension;
    }

    SystemError error;
    ExitStatus status = ExitWritten;
    try {
        // Each run has its own values, so a run started from the event pump
        // of another one cannot disturb it.
        ConverterValues values;
        if (!ReadInput(path, values, services, error)) {
            if (!error.failed())
                return ExitWritten; // the program is ending; nothing is written
        } else if (values.pgnText.size() < MinimumOutputLength) {
            services.ShowMessage(QStringLiteral("Conversion failed due to invalid FEN file!"),
                                 MessageIcon::Exclamation);
            status = ExitNothingToConvert;
        } else {
            error = WriteFileReplacing(OutputPathFor(path), values.pgnText);
        }
    } catch (const std::bad_alloc&) {
        error = SystemErrorOf(ENOMEM);
    }
    if (error.failed())
        return ReportFailure(error, services);
    return EndRun(status, services);
}

} // namespace Kestrov::Module1
