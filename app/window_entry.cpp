// Kestrov — the entry points of the window module (kestrov-window.so).

#include "window_entry.h"
#include "startup.h"
#include "window_services.h"

#include <memory>
#include <string_view>

#include <QApplication>

extern "C" {

// Checked against the types the program calls them by.
[[gnu::visibility("default")]] int KestrovRunWindow(int* argc, char** argv);
[[gnu::visibility("default")]] bool KestrovShowMessageBox(const char* text, std::size_t length,
                                                          bool critical, int* argc, char** argv);
}

static_assert(std::is_same_v<decltype(KestrovRunWindow), Kestrov::WindowEntry>);
static_assert(std::is_same_v<decltype(KestrovShowMessageBox), Kestrov::MessageEntry>);

int KestrovRunWindow(int* argc, char** argv) {
    return Kestrov::RunWindow(*argc, argv);
}

bool KestrovShowMessageBox(const char* text, std::size_t length, bool critical, int* argc,
                           char** argv) {
    // Started once, for the first message; a batch run shows at most one.
    static std::unique_ptr<QApplication> application;
    if (!application) {
        Kestrov::QuietToolkitWarnings();
        Kestrov::PreparePlatform();
        application = std::make_unique<QApplication>(*argc, argv);
        Kestrov::NameApplication();
    }
    if (Kestrov::HasNoDisplay())
        return false;
    Kestrov::ShowMessageBox(
        {{std::string(text, length)},
         critical ? Kestrov::MessageIcon::Critical : Kestrov::MessageIcon::Exclamation},
        nullptr);
    return true;
}
