// Kestrov benchmark — a batch conversion of a large position file, measured
// against copying the same file, with the conversion's peak memory.
//
// Usage: bench_batch [records] [folder]   (defaults: 1000000, a temporary folder)

#include "position_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs a program to its end; the environment has no display, as in a script.
Measure RunProgram(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (!text.starts_with("DISPLAY=") && !text.starts_with("WAYLAND_DISPLAY=") &&
            !text.starts_with("QT_QPA_PLATFORM="))
            environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    Measure measure;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        return measure;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    measure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.peakKiB = usage.ru_maxrss;
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measure;
}

Measure Best(int rounds, const std::vector<std::string>& arguments) {
    Measure best;
    for (int i = 0; i < rounds; ++i) {
        const Measure measure = RunProgram(arguments);
        if (i == 0 || measure.seconds < best.seconds)
            best = measure;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const fs::path folder =
        argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "kestrov-bench";
    fs::create_directories(folder);
    const fs::path input = folder / "bench.fen";

    const std::int64_t inputSize = Kestrov::Bench::WritePositionFile(input.string(), records);
    if (inputSize < 0) {
        std::fprintf(stderr, "cannot write %s\n", input.c_str());
        return 1;
    }
    const double megabytes = static_cast<double>(inputSize) / 1e6;
    std::printf("input: %d records, %.1f MB\n", records, megabytes);

    constexpr int Rounds = 3;
    RunProgram({"cp", input.string(), (folder / "copy.fen").string()}); // warm the page cache
    const Measure copy = Best(Rounds, {"cp", input.string(), (folder / "copy.fen").string()});
    const Measure batch = Best(Rounds, {KESTROV_PROGRAM, "/NOUI", input.string()});
    if (batch.status != 0) {
        std::fprintf(stderr, "conversion failed with status %d\n", batch.status);
        return 1;
    }
    const auto outputSize = static_cast<double>(fs::file_size(folder / "BENCH.PGN"));

    std::printf("batch conversion: %.3f s, %.0f MB/s (best of %d)\n", batch.seconds,
                megabytes / batch.seconds, Rounds);
    std::printf("cp of the same file: %.3f s, %.0f MB/s\n", copy.seconds, megabytes / copy.seconds);
    std::printf("conversion / cp: %.2fx (target: within 2.5x)\n", batch.seconds / copy.seconds);
    std::printf("peak memory: %.1f MiB for an output of %.1f MiB (target: output + 64 MiB)\n",
                batch.peakKiB / 1024.0, outputSize / (1024.0 * 1024.0));

    fs::remove(folder / "copy.fen");
    return 0;
}
