// Kestrov — the reader tests' driver: converts position files in the
// standard format through the conversion run, or writes a realistic position
// file. A test program only: the shipped program chooses its format itself.
//
//   convert_standard convert FILE.fen...   converts each file in batch mode;
//       prints "FILE: N left out" for each file written, a message on standard
//       error for each that was not, and exits with the worst status
//   convert_standard generate FILE EXPECTED RECORDS   writes RECORDS legal
//       problems to FILE, and to EXPECTED what a reader must find in them

#include "module1.h"
#include "position_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace Kestrov;

// A batch run with no window: messages go to standard error.
class BatchServices : public RunServices {
  public:
    explicit BatchServices(const char* file) : file_(file) {}

    void SetProgressText(std::string_view) override {}
    bool PumpEvents() override { return true; }
    void ShowMessage(std::string_view text, MessageIcon) override {
        std::fprintf(stderr, "%s: %.*s\n", file_, static_cast<int>(text.size()), text.data());
    }
    void EndProgram(int) override {}
    bool IsBatchMode() const override { return true; }

  private:
    const char* file_;
};

int Usage() {
    std::fputs("usage: convert_standard convert FILE.fen... | generate FILE EXPECTED RECORDS\n",
               stderr);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "generate" && argc == 5) {
        const int records = std::atoi(argv[4]);
        return records > 0 && Testing::WriteProblemFile(argv[2], argv[3], records) ? 0 : 1;
    }
    if (command != "convert" || argc < 3)
        return Usage();

    Module1::RunOptions options;
    options.format = OutputFormat::Standard;
    int worst = ExitWritten;
    for (int i = 2; i < argc; ++i) {
        BatchServices services(argv[i]);
        const Module1::RunResult result = Module1::ConvertFile(argv[i], services, options);
        if (result.end == Module1::RunEnd::Finished)
            std::printf("%s: %llu left out\n", argv[i],
                        static_cast<unsigned long long>(result.positionsLeftOut));
        worst = std::max(worst, static_cast<int>(result.status));
    }
    return worst;
}
