// Kestrov — the conversion run.

#include "module1.h"
#include "converter.h"
#include "input_file.h"
#include "line_reader.h"
#include "long_line.h"
#include "output_file.h"
#include "progress.h"
#include "upper_case.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace Kestrov::Module1 {

namespace {

constexpr std::uint64_t MinimumOutputLength = 10;
constexpr std::string_view StartProgress = "0%";
constexpr std::size_t LongLineLimit = std::size_t{8} << 20; // longer lines are not held whole

NativeString Widen(std::string_view ascii) {
    return NativeString(ascii.begin(), ascii.end());
}

// The extension test ignores case. Only ASCII letters upper-case to "F", "E"
// and "N", so comparing the last four units is the same as upper-casing first.
bool HasFenExtension(NativeView path) {
    constexpr std::string_view Extension = ".FEN";
    if (path.size() < Extension.size())
        return false;
    const NativeView tail = path.substr(path.size() - Extension.size());
    return std::equal(tail.begin(), tail.end(), Extension.begin(), [](NativeChar unit, char want) {
        return (unit >= 'a' && unit <= 'z' ? unit - ('a' - 'A') : unit) == want;
    });
}

RunResult EndRun(RunResult result, RunServices& services) {
    if (services.IsBatchMode())
        services.EndProgram(result.status);
    return result;
}

RunResult ReportFailure(const SystemError& error, RunServices& services) {
    services.SetProgressText(StartProgress);
    services.ShowMessage("Error " + std::to_string(error.code) + "\r\n" + error.description,
                         MessageIcon::Critical);
    return EndRun({RunEnd::Failed, ExitRunFailure}, services);
}

// The percentage went out of range: the file grew while it was read.
SystemError OutOfRangeError() {
    return {ERANGE, std::strerror(ERANGE)};
}

// What a run came to. Its files are closed, and its temporary removed, by
// the time it is reported: the report may end the program at once.
struct Outcome {
    RunEnd end;
    ExitStatus status;
    SystemError error;
};

Outcome Failure(SystemError error) {
    return {RunEnd::Failed, ExitRunFailure, std::move(error)};
}

// Reads the input through the converter rules into the output beside it.
Outcome Convert(const NativeString& path, RunServices& services, const RunOptions& options) {
    InputFile input;
    if (SystemError error = input.Open(path); error.failed())
        return Failure(std::move(error));
    const std::int64_t endLocation = input.Size();

    // Each run has its own values and files, so a run started from the event
    // pump of another one cannot disturb it. The output reaches the disk block
    // by block; it replaces the .PGN only once it is complete.
    OutputFile output(OutputPathFor(path));
    ConverterValues values(&output,
                           std::max<std::size_t>(options.outputBlock, MinimumOutputLength));
    LineReader reader(input, options.inputBlock);
    LongLines longLines(values, path); // memory stays bounded, one huge line included
    reader.SetLongLineSink(&longLines, LongLineLimit);
    Progress progress(endLocation);
    const bool showProgress = !services.IsBatchMode(); // nobody would see it
    bool outOfRange = false;

    for (bool ended = false; !ended;) {
        SystemError error = reader.ReadBlock(
            [&](std::string_view line) {
                ApplyRules(values, line);
                if (!showProgress || !progress.Due(reader.Consumed()))
                    return;
                switch (progress.Update(reader.Consumed())) {
                case Progress::Step::Changed:
                    services.SetProgressText(std::to_string(progress.Shown()) + " %");
                    break;
                case Progress::Step::OutOfRange:
                    outOfRange = true;
                    break;
                case Progress::Step::Same:
                    break;
                }
            },
            ended);
        if (error.failed())
            return Failure(std::move(error));
        if (outOfRange)
            return Failure(OutOfRangeError());
        if (values.pgnText.Error().failed())
            return Failure(values.pgnText.Error());
        // Window events run once a block; Exit and Esc end the run here.
        if (!services.PumpEvents())
            return {RunEnd::Stopped, ExitWritten, {}};
    }
    (void)input.Close(); // read only: nothing to lose

    if (values.pgnText.size() < MinimumOutputLength)
        return {RunEnd::Failed, ExitNothingToConvert, {}};
    if (SystemError error = output.Commit(values.pgnText.Pending()); error.failed())
        return Failure(std::move(error));
    return {RunEnd::Finished, ExitWritten, {}};
}

} // namespace

NativeString OutputPathFor(NativeView path) {
    const std::size_t nameStart = Platform::FileNameStart(path);
    NativeView name = path.substr(nameStart);
    name.remove_suffix(std::min<std::size_t>(4, name.size()));
    return NativeString(path.substr(0, nameStart)) + UpperCase(name) + Widen(".PGN");
}

RunResult ConvertFile(NativeView inputPath, RunServices& services, const RunOptions& options) {
    // The file is opened under its own name, since a file system may tell
    // upper from lower case; only the output name is upper case.
    NativeString path(inputPath);
    std::erase(path, NativeChar('"'));
    if (!HasFenExtension(path)) {
        services.SetProgressText(StartProgress);
        services.ShowMessage("Please enter a FEN file!", MessageIcon::Critical);
        services.EndProgram(ExitWrongExtension);
        return {RunEnd::Failed, ExitWrongExtension};
    }
    Outcome outcome;
    try {
        outcome = Convert(path, services, options);
    } catch (const std::bad_alloc&) {
        // Whatever the run had built is gone by now, the temporary included.
        outcome = Failure(Platform::OutOfMemoryError());
    }
    switch (outcome.end) {
    case RunEnd::Stopped:
        return {RunEnd::Stopped, ExitWritten};
    case RunEnd::Failed:
        if (outcome.error.failed())
            return ReportFailure(outcome.error, services);
        services.ShowMessage("Conversion failed due to invalid FEN file!",
                             MessageIcon::Exclamation);
        return EndRun({RunEnd::Failed, ExitNothingToConvert}, services);
    case RunEnd::Finished:
        break;
    }
    return EndRun({RunEnd::Finished, ExitWritten}, services);
}

} // namespace Kestrov::Module1
