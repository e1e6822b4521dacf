// Makes a shortcut (.lnk) with the system's own shell link object, as
// Explorer and installers make them (the tests use it).
//
// Usage: make_shortcut SHORTCUT.lnk TARGET

#include <objbase.h>
#include <shlobj.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH];
    bool made = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_PPV_ARGS(&link))) &&
                GetFullPathNameW(argv[2], MAX_PATH, target, nullptr) > 0 &&
                SUCCEEDED(link->SetPath(target)) &&
                SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&file))) &&
                SUCCEEDED(file->Save(argv[1], TRUE));
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return made ? 0 : 1;
}
