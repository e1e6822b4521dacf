// Kestrov benchmark — a batch conversion (`kestrov /NOUI file`, no display)
// measured side by side with the floors it is held to: an atomic durable copy
// of the same file made here (read in 64 KiB pieces, write a temporary beside
// the target in 64 KiB writes, fsync, rename over the target, fsync the
// folder: what the conversion's output promises) and `cp`. The standard
// format (`kestrov --format=standard --batch`, on the same input linked into
// a folder of its own) is measured in the same rounds beside its own floor:
// the atomic copy of its output, made once before the rounds. Three cases: the
// large file, one four times larger, and a 3-record file for the start-up
// cost, where the atomic copy is also made in a process of its own;
// optionally one huge line, for its peak memory.
//
// With --baseline, a second build of the program is one more method in the
// same rounds: it converts the same input (a hard link in a folder of its
// own, so that its output does not meet the program's) and its figures print
// beside the program's. Once per case the two outputs are compared byte for
// byte; when they differ, the benchmark says so and fails.
//
// Each round runs the methods in an order rotated by one. Before every run
// its target is removed and `sync` writes back what earlier runs left dirty,
// both untimed. The input stays in the page cache (warm cache): the figures
// are about the program's CPU and its writing, not about reading the disk.
//
// Figures only: nothing here fails because a machine is slow.

#include "child_process.h"
#include "position_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* Usage =
    "usage: bench_batch [--rounds N] [--startup-runs N] [--no-large] [--huge-line]\n"
    "                   [--program PATH] [--baseline PATH] [records] [folder]\n"
    "  records         records in the large file (default 1000000)\n"
    "  folder          where the files go; they stay there (default: a new\n"
    "                  folder under $TMPDIR, removed at the end)\n"
    "  --rounds N      rounds for the large files (default 5)\n"
    "  --startup-runs N  rounds for the 3-record file (default 30)\n"
    "  --no-large      skip the file four times larger\n"
    "  --huge-line     also convert one 200 MB line, for its peak memory\n"
    "  --program PATH  the kestrov to measure; else $KESTROV_PROGRAM, else the\n"
    "                  one built with this benchmark\n"
    "  --baseline PATH another build measured beside it in the same rounds,\n"
    "                  its output checked to be the same bytes\n";

constexpr int DefaultRecords = 1'000'000;
constexpr int DefaultRounds = 5;
constexpr int DefaultStartupRuns = 30;
constexpr int LargeFactor = 4;
constexpr int StartupRecords = 3;
constexpr std::int64_t HugeLineBytes = 200'000'000;
constexpr std::size_t CopyPiece = 64 * 1024;

// The figures the program aims at, printed beside the measured ones: time as
// a multiple of the atomic copy (the floor of what the conversion promises),
// and peak memory.
constexpr double TargetRatio = 1.15;
constexpr double TargetStandardRatio = 1.3;
constexpr double TargetPeakMiB = 32;
constexpr double TargetStartupRatio = 4;

constexpr double MiB = 1024.0 * 1024.0;

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
    interrupted = 1;
}

struct Options {
    int records = DefaultRecords;
    int rounds = DefaultRounds;
    int startupRuns = DefaultStartupRuns;
    bool large = true;
    bool hugeLine = false;
    std::string program;
    std::string baseline; // empty: no second build
    fs::path folder;      // empty: a scratch folder of our own
};

struct Measure {
    double seconds = 0;
    double cpuSeconds = 0; // user + system, of a program run
    long peakKiB = 0;
    long pageFaults = 0; // minor and major, of a program run
    int status = -1;     // the exit status, or errno for the copy made here
};

// The baseline is the second build's conversion. The atomic copy made in a
// new process (this program started again with CopyArgument) adds what every
// program pays to start, like the conversion and cp: the fair floor for a
// tiny file.
enum Method {
    Conversion,
    Baseline,
    Standard,
    AtomicCopy,
    AtomicCopyStandard,
    AtomicCopyProcess,
    Cp,
    MethodCount
};

constexpr const char* MethodNames[MethodCount] = {"conversion",
                                                  "baseline",
                                                  "standard",
                                                  "atomic copy",
                                                  "atomic copy (standard)",
                                                  "atomic copy, own process",
                                                  "cp"};

constexpr const char* BaselineFolder = "baseline";
constexpr const char* StandardFolder = "standard";

bool IsConversion(Method method) {
    return method == Conversion || method == Baseline || method == Standard;
}

// A run that wrote its output: the standard format ends with 5 when it wrote
// the file with a warning (positions readers may refuse, which random
// boards are).
bool Wrote(Method method, int status) {
    return status == 0 || (method == Standard && status == 5);
}

constexpr std::string_view CopyArgument = "--copy-atomically";

// The files of one case: the input, the baseline's link to it, and each
// method's target.
struct CaseFiles {
    fs::path input;
    fs::path baselineInput;
    fs::path standardInput;
    fs::path standardOutput; // what the atomic copy of the standard output copies
    fs::path targets[MethodCount];
};

struct CaseResult {
    std::vector<Method> methods;
    std::vector<double> seconds[MethodCount];
    std::vector<double> cpuSeconds[MethodCount]; // of the conversions
    long peakKiB[MethodCount] = {};              // the largest of a conversion's runs
    std::vector<double> pageFaults[MethodCount]; // of the conversions
    bool ok = true;
};

struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

std::optional<int> PositiveNumber(std::string_view text) {
    // strtol needs a terminated string, which `end` points into: it must
    // outlive the checks below.
    const std::string digits(text);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > 1'000'000'000)
        return std::nullopt;
    return static_cast<int>(value);
}

std::string DefaultProgram() {
    const char* fromEnvironment = std::getenv("KESTROV_PROGRAM");
    return fromEnvironment && *fromEnvironment ? fromEnvironment : KESTROV_PROGRAM;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    options.program = DefaultProgram();
    std::vector<std::string_view> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--no-large") {
            options.large = false;
        } else if (argument == "--huge-line") {
            options.hugeLine = true;
        } else if (argument == "--program" && hasValue) {
            options.program = argv[++i];
        } else if (argument == "--baseline" && hasValue) {
            options.baseline = argv[++i];
        } else if ((argument == "--rounds" || argument == "--startup-runs") && hasValue) {
            const std::optional<int> count = PositiveNumber(argv[++i]);
            if (!count)
                return std::nullopt;
            (argument == "--rounds" ? options.rounds : options.startupRuns) = *count;
        } else if (argument.starts_with("-")) {
            return std::nullopt;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() > 2)
        return std::nullopt;
    if (!positional.empty()) {
        const std::optional<int> records = PositiveNumber(positional[0]);
        if (!records)
            return std::nullopt;
        options.records = *records;
    }
    if (positional.size() == 2)
        options.folder = positional[1];
    return options;
}

// A new folder under $TMPDIR (or /tmp), like mktemp -d.
fs::path MakeScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "kestrov-bench.XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

// Runs a program to its end; its peak memory comes from wait4.
Measure RunProgram(std::vector<std::string> arguments) {
    static std::vector<std::string> environment = Kestrov::Testing::EnvironmentWithoutDisplay();
    const std::vector<char*> argv = Kestrov::Testing::Pointers(arguments);
    const std::vector<char*> envp = Kestrov::Testing::Pointers(environment);

    Measure measure;
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return measure;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    measure.seconds = Seconds(Clock::now() - start);
    measure.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    measure.peakKiB = usage.ru_maxrss;
    measure.pageFaults = usage.ru_minflt + usage.ru_majflt;
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measure;
}

bool CopyContents(int from, int to) {
    std::vector<char> piece(CopyPiece);
    for (;;) {
        const ssize_t got = read(from, piece.data(), piece.size());
        if (got == 0)
            return true;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                write(to, piece.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR)
                return false;
            done += std::max<ssize_t>(put, 0);
        }
    }
}

bool SyncFolder(const fs::path& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = fsync(descriptor) == 0;
    return close(descriptor) == 0 && synced;
}

// The floor: the same file made durable the way the conversion's output is.
int CopyAtomically(const fs::path& input, const fs::path& target) {
    const int from = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return errno;
    std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int to = mkostemp(temporary.data(), O_CLOEXEC);
    if (to < 0) {
        const int error = errno;
        close(from);
        return error;
    }
    const bool copied = CopyContents(from, to) && fsync(to) == 0;
    int error = copied ? 0 : errno;
    close(from);
    if (close(to) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    return SyncFolder(target.parent_path()) ? 0 : errno;
}

Measure TimeAtomicCopy(const fs::path& input, const fs::path& target) {
    Measure measure;
    const Clock::time_point start = Clock::now();
    measure.status = CopyAtomically(input, target);
    measure.seconds = Seconds(Clock::now() - start);
    return measure;
}

Measure RunMethod(Method method, const CaseFiles& files, const Options& options) {
    static std::error_code unknown;
    static const std::string self = fs::read_symlink("/proc/self/exe", unknown).string();
    switch (method) {
    case Conversion:
        return RunProgram({options.program, "/NOUI", files.input.string()});
    case Baseline:
        return RunProgram({options.baseline, "/NOUI", files.baselineInput.string()});
    case Standard:
        return RunProgram({options.program, "--format=standard", "--quiet", "--batch",
                           files.standardInput.string()});
    case AtomicCopy:
        return TimeAtomicCopy(files.input, files.targets[AtomicCopy]);
    case AtomicCopyStandard:
        return TimeAtomicCopy(files.standardOutput, files.targets[AtomicCopyStandard]);
    case AtomicCopyProcess:
        return RunProgram({self, std::string(CopyArgument), files.input.string(),
                           files.targets[AtomicCopyProcess].string()});
    default:
        return RunProgram({"cp", files.input.string(), files.targets[Cp].string()});
    }
}

// Every run writes a new file, with nothing left dirty by the runs before it.
void PrepareRun(const fs::path& target) {
    std::error_code ignored;
    fs::remove(target, ignored);
    sync();
}

// Reads the file once so that every run finds it in the page cache.
void WarmCache(const fs::path& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    std::vector<char> piece(1 << 20);
    while (read(descriptor, piece.data(), piece.size()) > 0) {
    }
    close(descriptor);
}

CaseFiles FilesFor(const fs::path& folder, const std::string& name) {
    // The program names its output after the input, in capitals, beside it;
    // the baseline's input has the same name in a folder of its own.
    CaseFiles files;
    files.input = folder / (name + ".FEN");
    files.baselineInput = folder / BaselineFolder / (name + ".FEN");
    files.standardInput = folder / StandardFolder / (name + ".FEN");
    files.standardOutput = folder / StandardFolder / (name + "-OUTPUT.PGN");
    files.targets[Conversion] = folder / (name + ".PGN");
    files.targets[Baseline] = folder / BaselineFolder / (name + ".PGN");
    files.targets[Standard] = folder / StandardFolder / (name + ".PGN");
    files.targets[AtomicCopy] = folder / (name + "-ATOMIC.FEN");
    files.targets[AtomicCopyStandard] = folder / StandardFolder / (name + "-ATOMIC.PGN");
    files.targets[AtomicCopyProcess] = folder / (name + "-PROCESS.FEN");
    files.targets[Cp] = folder / (name + "-CP.FEN");
    return files;
}

// One untimed round first (program loading, first use of the files), then
// `rounds` timed ones, each starting one method further on.
CaseResult MeasureCase(const CaseFiles& files, const std::vector<Method>& methods, int rounds,
                       const Options& options) {
    CaseResult result;
    result.methods = methods;
    WarmCache(files.input);
    const std::size_t count = methods.size();
    for (int round = -1; round < rounds && !interrupted; ++round) {
        for (std::size_t step = 0; step < count && !interrupted; ++step) {
            const Method method =
                methods[(static_cast<std::size_t>(std::max(round, 0)) + step) % count];
            PrepareRun(files.targets[method]);
            const Measure measure = RunMethod(method, files, options);
            if (!Wrote(method, measure.status)) {
                std::fprintf(stderr, "%s of %s failed with status %d\n", MethodNames[method],
                             files.input.c_str(), measure.status);
                result.ok = false;
                return result;
            }
            if (round < 0)
                continue;
            result.seconds[method].push_back(measure.seconds);
            if (!IsConversion(method))
                continue;
            result.cpuSeconds[method].push_back(measure.cpuSeconds);
            result.peakKiB[method] = std::max(result.peakKiB[method], measure.peakKiB);
            result.pageFaults[method].push_back(static_cast<double>(measure.pageFaults));
        }
    }
    result.ok = !interrupted;
    return result;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Spread SpreadOf(const std::vector<double>& values) {
    if (values.empty())
        return {};
    const auto [min, max] = std::minmax_element(values.begin(), values.end());
    return {Median(values), *min, *max};
}

std::vector<double> PairedRatios(const CaseResult& result, Method method, Method over) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < result.seconds[method].size(); ++i)
        ratios.push_back(result.seconds[method][i] / result.seconds[over][i]);
    return ratios;
}

std::string FormatTime(double seconds) {
    char text[32];
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.3f s", seconds);
    else
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    return text;
}

// Megabytes for large files (MB/s are per 10^6 bytes), bytes for small ones.
std::string FormatSize(std::uintmax_t bytes) {
    char text[48];
    const auto value = static_cast<double>(bytes);
    if (bytes >= 1'000'000)
        std::snprintf(text, sizeof text, "%.1f MB (%.1f MiB)", value / 1e6, value / MiB);
    else
        std::snprintf(text, sizeof text, "%ju bytes", bytes);
    return text;
}

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

void PrintTimeRow(const char* name, const std::vector<double>& seconds, std::uintmax_t inputBytes) {
    const Spread spread = SpreadOf(seconds);
    std::printf("  %-38s %12s %12s %12s", name, FormatTime(spread.median).c_str(),
                FormatTime(spread.min).c_str(), FormatTime(spread.max).c_str());
    if (inputBytes >= 1'000'000)
        std::printf("   %6.0f MB/s", static_cast<double>(inputBytes) / 1e6 / spread.median);
    std::printf("\n");
}

// The wall-clock times, then the conversions' own CPU time, which other
// programs sharing the cores disturb less.
void PrintTimes(const CaseResult& result, std::uintmax_t inputBytes) {
    std::printf("  %-38s %12s %12s %12s\n", "", "median", "min", "max");
    for (const Method method : result.methods)
        PrintTimeRow(MethodNames[method], result.seconds[method], inputBytes);
    for (const Method method : result.methods)
        if (IsConversion(method))
            PrintTimeRow((MethodNames[method] + std::string(" CPU (user + system)")).c_str(),
                         result.cpuSeconds[method], 0);
}

void PrintRatio(const CaseResult& result, Method method, Method over, const std::string& target) {
    const Spread ratio = SpreadOf(PairedRatios(result, method, over));
    const std::string name = MethodNames[method] + std::string(" / ") + MethodNames[over];
    std::printf("  %-38s %11.2fx %11.2fx %11.2fx%s\n", name.c_str(), ratio.median, ratio.min,
                ratio.max, target.c_str());
}

// Each conversion over each copy of the input, the baseline's row under the
// program's; then the program over the baseline; then the standard format
// over the copy of its own output, and over the default format.
void PrintRatios(const CaseResult& result, const std::string& target,
                 const std::string& standardTarget) {
    const bool withBaseline = !result.seconds[Baseline].empty();
    for (const Method over : result.methods) {
        if (IsConversion(over) || over == AtomicCopyStandard)
            continue;
        PrintRatio(result, Conversion, over, over == Cp ? "" : target);
        if (withBaseline)
            PrintRatio(result, Baseline, over, "");
    }
    if (withBaseline)
        PrintRatio(result, Conversion, Baseline, "");
    if (!result.seconds[Standard].empty()) {
        PrintRatio(result, Standard, AtomicCopyStandard, standardTarget);
        PrintRatio(result, Standard, Conversion, "");
    }
}

// Peak memory, and the page faults a run takes as it first touches its
// memory (each costs microseconds on a virtual machine).
void PrintPeak(Method method, long peakKiB, std::vector<double> pageFaults,
               std::uintmax_t outputBytes, const std::string& target) {
    std::printf("  peak memory of the %s: %.1f MiB (largest run), %.0f page faults (median), "
                "output %s%s\n",
                MethodNames[method], static_cast<double>(peakKiB) / 1024.0,
                Median(std::move(pageFaults)), FormatSize(outputBytes).c_str(), target.c_str());
}

// A description of where two files first differ, or nothing when they hold
// the same bytes.
std::optional<std::string> Difference(const fs::path& one, const fs::path& other) {
    std::FILE* first = std::fopen(one.c_str(), "rb");
    std::FILE* second = std::fopen(other.c_str(), "rb");
    std::optional<std::string> difference;
    if (!first || !second)
        difference = "cannot open both";
    std::vector<char> firstPiece(1 << 20);
    std::vector<char> secondPiece(firstPiece.size());
    for (std::uintmax_t offset = 0; !difference;) {
        const std::size_t got = std::fread(firstPiece.data(), 1, firstPiece.size(), first);
        const std::size_t gotOther = std::fread(secondPiece.data(), 1, secondPiece.size(), second);
        if (std::ferror(first) || std::ferror(second)) {
            difference = "cannot read both";
            break;
        }
        const auto common = static_cast<std::ptrdiff_t>(std::min(got, gotOther));
        const auto same = static_cast<std::size_t>(
            std::mismatch(firstPiece.begin(), firstPiece.begin() + common, secondPiece.begin())
                .first -
            firstPiece.begin());
        if (same < got || got != gotOther)
            difference = "first difference at byte " + std::to_string(offset + same) + " (sizes " +
                         std::to_string(SizeOf(one)) + " and " + std::to_string(SizeOf(other)) +
                         " bytes)";
        else if (got < firstPiece.size())
            break; // both ended here
        offset += got;
    }
    for (std::FILE* file : {first, second})
        if (file)
            std::fclose(file);
    return difference;
}

// Compares the last outputs of the program and the baseline; a difference
// is printed on both streams, so that it is seen wherever the figures go.
bool SameOutputs(const CaseFiles& files) {
    const std::optional<std::string> difference =
        Difference(files.targets[Conversion], files.targets[Baseline]);
    if (!difference) {
        std::printf("  outputs of the conversion and the baseline: the same bytes\n");
        return true;
    }
    const std::string message = "OUTPUTS DIFFER: " + files.targets[Conversion].string() + " and " +
                                files.targets[Baseline].string() + ": " + *difference;
    std::printf("  %s\n", message.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    return false;
}

std::string RatioTarget(double target, double stretch = 0) {
    char text[64];
    if (stretch > 0)
        std::snprintf(text, sizeof text, "   (target: at most %.2fx, stretch %.2fx)", target,
                      stretch);
    else
        std::snprintf(text, sizeof text, "   (target: at most %.2fx)", target);
    return text;
}

std::string PeakTarget(double targetMiB) {
    char text[48];
    std::snprintf(text, sizeof text, "   (target: at most %.0f MiB)", targetMiB);
    return text;
}

bool WriteRecords(const fs::path& path, int records) {
    const std::int64_t size = Kestrov::Testing::WritePositionFile(path.string(), records);
    if (size < 0)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return size >= 0;
}

// One case: its input's name and size, how many rounds, and the targets
// printed beside its ratio to the atomic copy and its peak memory.
struct Case {
    std::string name;
    int records = 0;
    int rounds = 0;
    std::vector<Method> methods;
    std::string ratioTarget;
    std::string peakTarget;
    std::string standardTarget = {};
};

void RemoveTargets(const CaseFiles& files) {
    std::error_code ignored;
    for (const fs::path& target : files.targets)
        fs::remove(target, ignored);
}

// The baseline and the standard format read the same bytes through the same
// page cache: a hard link, or a copy where the file system has none.
bool LinkInput(const CaseFiles& files, const fs::path& link) {
    std::error_code error;
    fs::create_directories(link.parent_path(), error);
    fs::remove(link, error);
    fs::create_hard_link(files.input, link, error);
    if (error)
        fs::copy_file(files.input, link, error);
    if (error)
        std::fprintf(stderr, "cannot make %s: %s\n", link.c_str(), error.message().c_str());
    return !error;
}

// The standard output that its atomic copy copies: converted once, untimed.
bool MakeStandardOutput(const CaseFiles& files, const Options& options) {
    if (!LinkInput(files, files.standardInput))
        return false;
    PrepareRun(files.targets[Standard]);
    const Measure measure = RunMethod(Standard, files, options);
    const bool wrote = Wrote(Standard, measure.status);
    std::error_code error;
    if (wrote)
        fs::rename(files.targets[Standard], files.standardOutput, error);
    if (!wrote || error)
        std::fprintf(stderr, "cannot make the standard output %s\n", files.standardOutput.c_str());
    return wrote && !error;
}

// The conversions that run: the program's, and the baseline's when asked.
std::vector<Method> Conversions(const Options& options) {
    if (options.baseline.empty())
        return {Conversion};
    return {Conversion, Baseline};
}

// Writes the case's input, measures it and prints its figures; the targets
// are removed afterwards so that the next case has the disk to itself.
bool RunCase(const fs::path& folder, const Case& run, const Options& options) {
    const CaseFiles files = FilesFor(folder, run.name);
    if (!WriteRecords(files.input, run.records))
        return false;
    if (!options.baseline.empty() && !LinkInput(files, files.baselineInput))
        return false;
    const bool standard =
        std::find(run.methods.begin(), run.methods.end(), Standard) != run.methods.end();
    if (standard && !MakeStandardOutput(files, options))
        return false;
    const std::uintmax_t inputBytes = SizeOf(files.input);
    std::printf("\n%d records, %s input, %d rounds\n", run.records, FormatSize(inputBytes).c_str(),
                run.rounds);
    std::fflush(stdout);

    const CaseResult result = MeasureCase(files, run.methods, run.rounds, options);
    bool ok = result.ok;
    if (ok) {
        PrintTimes(result, inputBytes);
        PrintRatios(result, run.ratioTarget, run.standardTarget);
        for (const Method method : run.methods)
            if (IsConversion(method))
                PrintPeak(method, result.peakKiB[method], result.pageFaults[method],
                          SizeOf(files.targets[method]),
                          method == Conversion ? run.peakTarget : "");
        ok = options.baseline.empty() || SameOutputs(files);
        std::fflush(stdout);
    }
    if (options.folder.empty()) {
        RemoveTargets(files);
        std::error_code ignored;
        fs::remove(files.standardOutput, ignored);
    }
    return ok;
}

// One position line of 200 MB with no line end: only the peak memory counts.
bool RunHugeLine(const fs::path& folder, const Options& options) {
    const CaseFiles files = FilesFor(folder, "LINE");
    if (Kestrov::Testing::WriteOneLineFile(files.input.string(), HugeLineBytes) < 0) {
        std::fprintf(stderr, "cannot write %s\n", files.input.c_str());
        return false;
    }
    if (!options.baseline.empty() && !LinkInput(files, files.baselineInput))
        return false;
    std::printf("\none line of %s, 1 run\n", FormatSize(HugeLineBytes).c_str());
    WarmCache(files.input);
    bool ok = true;
    for (const Method method : Conversions(options)) {
        PrepareRun(files.targets[method]);
        const Measure measure = RunMethod(method, files, options);
        if (!Wrote(method, measure.status)) {
            std::fprintf(stderr, "%s of %s failed with status %d\n", MethodNames[method],
                         files.input.c_str(), measure.status);
            ok = false;
            break;
        }
        std::printf("  %-10s %s (CPU %s), peak memory %.1f MiB%s\n", MethodNames[method],
                    FormatTime(measure.seconds).c_str(), FormatTime(measure.cpuSeconds).c_str(),
                    static_cast<double>(measure.peakKiB) / 1024.0,
                    method == Conversion ? PeakTarget(HugeLineBytes / MiB + TargetPeakMiB).c_str()
                                         : "");
    }
    if (ok && !options.baseline.empty())
        ok = SameOutputs(files);
    std::fflush(stdout);
    if (options.folder.empty())
        RemoveTargets(files);
    return ok;
}

bool RunAll(const fs::path& folder, const Options& options) {
    std::vector<Method> methods = Conversions(options);
    methods.insert(methods.end(), {Standard, AtomicCopy, AtomicCopyStandard, Cp});
    std::vector<Method> startupMethods = Conversions(options);
    startupMethods.insert(startupMethods.end(), {AtomicCopy, AtomicCopyProcess, Cp});
    std::vector<Case> cases;
    cases.push_back({"RECORDS", options.records, options.rounds, methods, RatioTarget(TargetRatio),
                     PeakTarget(TargetPeakMiB), RatioTarget(TargetStandardRatio)});
    if (options.large)
        cases.push_back({"LARGE", options.records * LargeFactor, options.rounds, methods,
                         RatioTarget(TargetRatio), PeakTarget(TargetPeakMiB), ""});
    cases.push_back({"START", StartupRecords, options.startupRuns, startupMethods,
                     RatioTarget(TargetStartupRatio), ""});
    for (const Case& run : cases)
        if (interrupted || !RunCase(folder, run, options))
            return false;
    return !options.hugeLine || (!interrupted && RunHugeLine(folder, options));
}

void PrintHeader(const Options& options, const fs::path& folder) {
    std::printf("program: %s /NOUI (no display)\n", options.program.c_str());
    if (!options.baseline.empty())
        std::printf("baseline: %s /NOUI, the same input linked into %s/\n",
                    options.baseline.c_str(), BaselineFolder);
    std::printf("folder: %s%s\n", folder.c_str(),
                options.folder.empty() ? " (removed at the end)" : "");
    std::printf("warm cache: each input stays in the page cache; each run writes a new target, "
                "after `sync` (untimed)\n");
    std::printf("order rotated each round; ratios paired within a round; atomic copy = 64 KiB "
                "reads and writes to a temporary, fsync, rename, folder fsync\n");
}

} // namespace

int main(int argc, char** argv) {
    // This program started again to make the atomic copy in a process of its own.
    if (argc == 4 && argv[1] == CopyArgument)
        return CopyAtomically(argv[2], argv[3]) == 0 ? 0 : 1;
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        return 2;
    }
    for (const std::string& program : {options->program, options->baseline}) {
        if (!program.empty() && access(program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "cannot run %s\n", program.c_str());
            return 1;
        }
    }
    if (options->records > std::numeric_limits<int>::max() / LargeFactor) {
        std::fputs(Usage, stderr);
        return 2;
    }

    const fs::path folder = options->folder.empty() ? MakeScratchFolder() : options->folder;
    std::error_code error;
    if (folder.empty() || (fs::create_directories(folder, error), error)) {
        std::fprintf(stderr, "cannot make a folder for the files\n");
        return 1;
    }
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    PrintHeader(*options, folder);
    const bool ok = RunAll(folder, *options);
    if (options->folder.empty())
        fs::remove_all(folder, error);
    if (interrupted)
        std::fprintf(stderr, "interrupted\n");
    return ok ? 0 : 1;
}
