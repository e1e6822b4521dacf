// Kestrov — the window program, loaded only when it is needed.

#include "window_module.h"
#include "window_entry.h"

#include <climits>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace Kestrov {

namespace {

constexpr char ModuleName[] = "kestrov-window.so";

// The folder of the running program, with its "/".
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

// The module: beside the program in a build folder, in the library folder
// once installed.
void* Module(std::string& error) {
    static void* module = nullptr;
    if (module)
        return module;
    const std::string folder = ProgramFolder();
    for (const std::string& path :
         {folder + ModuleName, folder + KESTROV_MODULE_FROM_PROGRAM + "/" + ModuleName}) {
        if ((module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)))
            return module;
        if (access(path.c_str(), F_OK) == 0)
            break; // there, but it does not load: say why
    }
    const char* reason = dlerror();
    error = reason ? reason : "not found";
    return nullptr;
}

template <typename Function> Function* Entry(const char* name, std::string& error) {
    void* module = Module(error);
    if (!module)
        return nullptr;
    void* entry = dlsym(module, name);
    if (!entry)
        error = std::string(name) + " missing in " + ModuleName;
    return reinterpret_cast<Function*>(entry);
}

} // namespace

int RunWindowModule(int& argc, char** argv) {
    std::string error;
    auto* run = Entry<WindowEntry>(WindowEntryName, error);
    if (!run) {
        std::fprintf(stderr, "kestrov: the window cannot be shown: %s\n", error.c_str());
        return ExitNoDisplay;
    }
    return run(&argc, argv);
}

bool ShowMessageOnDisplay(std::string_view text, MessageIcon icon, int& argc, char** argv) {
    std::string error;
    auto* show = Entry<MessageEntry>(MessageEntryName, error);
    return show && show(text.data(), text.size(), icon == MessageIcon::Critical, &argc, argv);
}

} // namespace Kestrov
