// Kestrov — the file a name given to the program stands for.

#include "shortcut.h"
#include "windows_extras.h"

#include <algorithm>
#include <cwctype>

#include <objbase.h>
#include <shlobj.h>

namespace Kestrov {

namespace {

bool EndsWithShortcutExtension(std::wstring_view path) {
    constexpr std::wstring_view Extension = L".lnk";
    return path.size() > Extension.size() &&
           std::equal(Extension.rbegin(), Extension.rend(), path.rbegin(),
                      [](wchar_t want, wchar_t unit) { return std::towlower(unit) == want; });
}

// Releases a COM interface when it goes out of scope.
template <typename Interface> struct Held {
    Interface* pointer = nullptr;
    ~Held() {
        if (pointer)
            pointer->Release();
    }
};

} // namespace

std::optional<std::wstring> ShortcutTarget(const std::wstring& path) {
    // The window has COM already; a batch run starts it for this alone.
    const HRESULT started =
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::optional<std::wstring> target;
    {
        Held<IShellLinkW> link;
        Held<IPersistFile> file;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(&link.pointer))) &&
            SUCCEEDED(link.pointer->QueryInterface(IID_PPV_ARGS(&file.pointer))) &&
            SUCCEEDED(file.pointer->Load(path.c_str(), STGM_READ))) {
            // The path as stored (environment variables expanded); no Resolve,
            // which may search the disk or ask the user.
            std::wstring buffer(32768, L'\0');
            if (link.pointer->GetPath(buffer.data(), static_cast<int>(buffer.size()), nullptr, 0) ==
                S_OK) {
                buffer.resize(std::wcslen(buffer.c_str()));
                if (!buffer.empty())
                    target = std::move(buffer);
            }
        }
    }
    if (SUCCEEDED(started))
        CoUninitialize();
    return target;
}

FileToConvert FileToOpen(NativeView given) {
    NativeString path(Platform::WithoutIgnoredEnd(given));
    if (!EndsWithShortcutExtension(path))
        return {std::move(path), {}};
    std::optional<std::wstring> target = ShortcutTarget(path);
    if (!target)
        return {std::move(path), {}};
    if (GetFileAttributesW(Platform::SystemPath(*target).c_str()) != INVALID_FILE_ATTRIBUTES)
        return {std::move(*target), {}};
    SystemError error = Platform::SystemErrorOf(GetLastError());
    error.description += " (the shortcut " + Platform::PathForDisplay(path) + " points to " +
                         Platform::PathForDisplay(*target) + ")";
    return {std::move(path), std::move(error)};
}

} // namespace Kestrov
