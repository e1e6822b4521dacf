// Kestrov — batch mode: one conversion without a window.

#include "batch.h"
#include "command_line.h"
#include "module1.h"
#include "window_module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Kestrov {

namespace {

[[noreturn]] void EndProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

bool DisplayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// No window, no progress, no events. Messages go to a box when there is a
// display to show it on, and to standard error otherwise.
class BatchServices : public RunServices {
  public:
    BatchServices(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    void SetProgressText(std::string_view) override {}
    bool PumpEvents() override { return true; }
    bool IsBatchMode() const override { return true; }
    void EndProgram(int status) override { EndProcess(status); }

    void ShowMessage(std::string_view text, MessageIcon icon) override {
        if (!DisplayNamed() || !ShowMessageOnDisplay(text, icon, argc_, argv_))
            PrintMessage(text);
    }

  private:
    int& argc_;
    char** argv_;
};

} // namespace

void RunBatch(NativeView commandLine, int& argc, char** argv) {
    BatchServices services(argc, argv);
    Module1::ConvertFile(BatchInputPath(commandLine), services); // ends the program
    EndProcess(ExitWritten);
}

void PrintMessage(std::string_view text) {
    std::string line(text);
    for (std::size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at))
        line.erase(at, 1);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

} // namespace Kestrov
