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

const Conversion Stopped{RunOutcome::Stopped, {}};

// Reads the input through the converter rules into the output beside it.
// Its reader and writer are joined by the time it returns, and the output is
// in place or gone.
Conversion Convert(NativeView path, RunServices& services, std::stop_token stop,
                   const RunOptions& options) {
    InputFile opened;
    if (SystemError error = opened.Open(path); error.Failed())
        return Failure(std::move(error));
    const std::int64_t endLocation = opened.Size();
    ReadAhead input(std::move(opened), options.inputBlock, stop);

    // The output reaches the disk block by block, written by a thread of its
    // own while the rules go on; it replaces the .PGN only once it is complete.
    const NativeString target = OutputPathFor(path);
    OutputWriter output(
        options.output ? options.output(target) : std::make_unique<OutputFile>(target), stop);
    ConverterValues values(&output, std::max<std::size_t>(options.outputBlock, MinimumOutputLength),
                           options.format, BlockMemory());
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
        // A stop ends the wait for the next block (or for room in the
        // output's queue) at once; the block in hand is the last one.
        if (stop.stop_requested())
            return Stopped;
        if (error.Failed())
            return Failure(output.Fail(std::move(error)));
        if (outOfRange)
            return Failure(output.Fail(OutOfRangeError()));
        if (SystemError writeError = output.Error(); writeError.Failed())
            return Failure(std::move(writeError));
    }

    if (values.pgnText.Size() < MinimumOutputLength)
        return {RunOutcome::NothingToConvert, {}, values.leftOut, values.warned};
    // The point of no return: once the writer has begun to put the file in
    // place it is written, and a stop that comes after changes nothing.
    bool committed = false;
    SystemError error = output.Commit(values.pgnText.Pending(), committed);
    if (committed)
        return {RunOutcome::Written, {}, values.leftOut, values.warned};
    if (error.Failed())
        return Failure(std::move(error));
    return Stopped;
}

} // namespace

NativeString OutputPathFor(NativeView path) {
    const std::size_t nameStart = Platform::FileNameStart(path);
    NativeView name = path.substr(nameStart);
    name.remove_suffix(std::min<std::size_t>(4, name.size()));
    return NativeString(path.substr(0, nameStart)) + UpperCase(name) + FromAscii(".PGN");
}

RunReport FailureReport(SystemError error) {
    return {.outcome = RunOutcome::Failed,
            .error = std::move(error),
            .positionsLeftOut = 0,
            .leftOut = {}};
}

RunReport ConvertFile(NativeView inputPath, RunServices& services, std::stop_token stop,
                      const RunOptions& options) {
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
        conversion = Convert(inputPath, services, std::move(stop), options);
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
