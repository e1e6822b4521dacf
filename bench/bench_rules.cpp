// Kestrov — the converter rules alone, in memory: the work of the thread
// that turns lines into PGN text, without reading, writing or threads.
//
//   bench_rules [--rounds N] [--only K] [records]
//
// Writes the benchmarks' position file (records, default 1000000) and the
// composers' set with varied position lines, reads each into memory, and
// splits it into lines and applies the rules of each format, the output
// passed on in blocks to a sink that only counts it. Prints the median and
// the fastest round, in milliseconds, nanoseconds a record and megabytes of
// output a second; --only K measures the Kth case alone (for a profiler or
// an instruction count). Figures only: nothing here fails because a machine is slow.

#include "converter.h"
#include "line_reader.h"
#include "position_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace Kestrov;
namespace fs = std::filesystem;

class CountingSink : public OutputSink {
  public:
    bool Write(std::string_view bytes) override {
        count += bytes.size();
        return true;
    }
    std::uint64_t count = 0;
};

class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    SystemError Read(char* buffer, std::size_t capacity, std::size_t& got) override {
        got = std::min(capacity, bytes_.size());
        std::copy_n(bytes_.data(), got, buffer);
        bytes_.remove_prefix(got);
        return {};
    }

  private:
    std::string_view bytes_;
};

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Round {
    double milliseconds;
    std::uint64_t output;
};

// Kept out of line, so that a profiler can tell the conversion from the rest.
[[gnu::noinline]] Round ConvertInMemory(const std::string& input, OutputFormat format) {
    constexpr std::size_t Block = std::size_t{1} << 20;
    CountingSink sink;
    ConverterValues values(&sink, OutputText::DefaultBlock, format);
    MemorySource source(input);
    LineReader reader(source, Block);
    const auto start = std::chrono::steady_clock::now();
    for (bool ended = false; !ended;)
        (void)reader.ReadBlock([&](std::string_view line) { ApplyRules(values, line); }, ended);
    (void)values.pgnText.Flush(); // the sink cannot fail
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return {took.count(), sink.count};
}

void Measure(const char* name, const std::string& input, int records, OutputFormat format,
             int rounds) {
    std::vector<double> times;
    std::uint64_t output = 0;
    for (int round = 0; round < rounds; ++round) {
        const Round result = ConvertInMemory(input, format);
        times.push_back(result.milliseconds);
        output = result.output;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("  %-34s %9.2f ms  (min %8.2f)  %7.1f ns/record  %6.0f MB/s out\n", name, median,
                times.front(), median * 1e6 / records, static_cast<double>(output) / median / 1e3);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    int only = 0;
    int records = 1000000;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--only" && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else if (std::atoi(argv[i]) > 0)
            records = std::atoi(argv[i]);
        else {
            std::fputs("usage: bench_rules [--rounds N] [--only K] [records]\n", stderr);
            return 64;
        }
    }
    std::error_code error;
    const fs::path folder = fs::temp_directory_path() / ("bench_rules-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path records_path = folder / "RECORDS.FEN";
    const fs::path problems_path = folder / "PROBLEMS.FEN";
    const bool written = Testing::WritePositionFile(records_path.string(), records) > 0 &&
                         Testing::WriteProblemFile(problems_path.string(),
                                                   (folder / "EXPECTED.TXT").string(), records);
    const std::string recordsFile = written ? ReadWhole(records_path) : std::string();
    const std::string problemsFile = written ? ReadWhole(problems_path) : std::string();
    fs::remove_all(folder, error);
    if (!written) {
        std::fputs("bench_rules: cannot write the position files\n", stderr);
        return 1;
    }
    std::printf("%d records, %d rounds: the rules alone, in memory\n", records, rounds);
    const struct {
        const char* name;
        const std::string& input;
        OutputFormat format;
    } cases[] = {
        {"position file, original format", recordsFile, OutputFormat::Original},
        {"position file, standard format", recordsFile, OutputFormat::Standard},
        {"composers' set, standard format", problemsFile, OutputFormat::Standard},
    };
    int number = 0;
    for (const auto& measured : cases)
        if (++number == only || only == 0)
            Measure(measured.name, measured.input, records, measured.format, rounds);
    return 0;
}
