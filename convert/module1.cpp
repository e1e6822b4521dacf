// Kestrov — the conversion run.

#include "module1.h"
#include "converter.h"
#include "input_file.h"
#include "line_reader.h"
#include "long_line.h"
#include "output_file.h"
#include "output_writer.h"
#include "progress.h"
#include "read_ahead.h"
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

NativeString FromAscii(std::string_view ascii) {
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

// The percentage went out of range: the file grew while it was read.
SystemError OutOfRangeError() {
    return {ERANGE, std::strerror(ERANGE)};
}

// How the conversion proper ended; its files are closed, and its temporary
// removed, by the time it returns.
struct Conversion {
    RunOutcome outcome;
    SystemError error;         // for RunOutcome::Failed
    LeftOutLines leftOut = {}; // position lines without a valid board
    WarnedLines warned = {};   // lines written with a warning
};

Conversion Failure(SystemError error) {
    return {RunOutcome::Failed, std::move(error)};
}

// A run asked to stop returns at once: its reader and writer finish alone,
// and the writer removes the file.
Conversion Stopped(ReadAhead& input, OutputWriter& output) {
    input.Stop();
    output.Stop();
    return {RunOutcome::Stopped, {}};
}

// Reads the input through the converter rules into the output beside it.
Conversion Convert(NativeView path, RunServices& services, const RunOptions& options) {
    InputFile opened(services);
    if (SystemError error = opened.Open(path); error.Failed())
        return Failure(std::move(error));
    const std::int64_t endLocation = opened.Size();
    ReadAhead input(std::move(opened), services, options.inputBlock);

    // Each run has its own values and files, so a run started from the event
    // pump of another one cannot disturb it. The output reaches the disk block
    // by block, written by a thread of its own while the rules go on; it
    // replaces the .PGN only once it is complete.
    const NativeString target = OutputPathFor(path);
    OutputWriter output(
        options.output ? options.output(target) : std::make_unique<OutputFile>(target), services);
    ConverterValues values(&output, std::max<std::size_t>(options.outputBlock, MinimumOutputLength),
                           options.format);
    LineReader reader(input, options.inputBlock);
    // Memory stays bounded, one huge line included. A file's size bounds its
    // lines; a pipe or a device may never end one, and the disk is spared.
    LongLines longLines(values, path, LongLines::DefaultKeptInMemory,
                        endLocation > 0 ? LongLines::NoLimit : LongLines::KeptWithoutEnd);
    reader.SetLongLineSink(&longLines, LongLineLimit);
    Progress progress(endLocation);
    bool outOfRange = false;
    // Once in a percent of the input; apart from the line's own steps, so
    // that these stay small enough to be made inline.
    const auto updateProgress = [&] {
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
    };

    for (bool ended = false; !ended;) {
        SystemError error = reader.ReadBlock(
            [&](std::string_view line) {
                ApplyRules(values, line);
                if (progress.Due(reader.Consumed())) [[unlikely]]
                    updateProgress();
            },
            ended);
        if (error.Failed())
            return Failure(output.Fail(std::move(error)));
        if (input.Stopped() || output.Stopped())
            return Stopped(input, output);
        if (outOfRange)
            return Failure(output.Fail(OutOfRangeError()));
        if (SystemError writeError = output.Error(); writeError.Failed())
            return Failure(std::move(writeError));
        // Window events run once a block; Exit and Esc stop the run here.
        if (!services.KeepGoing())
            return Stopped(input, output);
    }

    if (values.pgnText.Size() < MinimumOutputLength)
        return {RunOutcome::NothingToConvert, {}, values.leftOut, values.warned};
    if (SystemError error = output.Commit(values.pgnText.Pending()); error.Failed())
        return Failure(std::move(error));
    if (output.Stopped())
        return Stopped(input, output);
    return {RunOutcome::Written, {}, values.leftOut, values.warned};
}

} // namespace

NativeString OutputPathFor(NativeView path) {
    const std::size_t nameStart = Platform::FileNameStart(path);
    NativeView name = path.substr(nameStart);
    name.remove_suffix(std::min<std::size_t>(4, name.size()));
    return NativeString(path.substr(0, nameStart)) + UpperCase(name) + FromAscii(".PGN");
}

void AwaitStoppedRuns() {
    Worker::AwaitLeftAlone();
}

RunReport FailureReport(SystemError error) {
    return {.outcome = RunOutcome::Failed,
            .error = std::move(error),
            .positionsLeftOut = 0,
            .leftOut = {}};
}

RunReport ConvertFile(NativeView inputPath, RunServices& services, const RunOptions& options) {
    // The file is opened under its own name, since a file system may tell
    // upper from lower case; only the output name is upper case.
    if (!HasFenExtension(inputPath)) {
        services.SetProgressText(StartProgress);
        return {.outcome = RunOutcome::WrongExtension,
                .error = {},
                .positionsLeftOut = 0,
                .leftOut = {}};
    }
    Conversion conversion;
    try {
        conversion = Convert(inputPath, services, options);
    } catch (const std::bad_alloc&) {
        // Whatever the run had built is gone by now, the temporary included.
        conversion = Failure(Platform::OutOfMemoryError());
    }
    if (conversion.outcome == RunOutcome::Failed)
        services.SetProgressText(StartProgress);
    return {.outcome = conversion.outcome,
            .error = std::move(conversion.error),
            .positionsLeftOut = conversion.leftOut.total,
            .leftOut = conversion.leftOut,
            .warned = conversion.warned};
}

} // namespace Kestrov::Module1
