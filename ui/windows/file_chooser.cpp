// Kestrov — the system's file chooser, for opening a position file from the
// keyboard.

#include "file_chooser.h"

#include <memory>

#include <shlobj.h>
#include <shobjidl.h>

namespace Kestrov {

namespace {

struct Releaser {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface> using ComPointer = std::unique_ptr<Interface, Releaser>;

constexpr COMDLG_FILTERSPEC FileTypes[] = {
    {L"FEN position files (*.fen)", L"*.fen"},
    {L"All files (*.*)", L"*.*"},
};
constexpr UINT PositionFiles = 1; // the types' index counts from 1

std::wstring& LastFolder() {
    static std::wstring folder;
    return folder;
}

// Opens the dialog in the folder of the last converted file, while that
// folder is there.
void OpenInLastFolder(IFileOpenDialog& dialog) {
    if (LastFolder().empty())
        return;
    IShellItem* made = nullptr;
    if (FAILED(SHCreateItemFromParsingName(LastFolder().c_str(), nullptr, IID_PPV_ARGS(&made))))
        return;
    const ComPointer<IShellItem> folder(made);
    (void)dialog.SetFolder(folder.get());
}

} // namespace

void RememberConvertedFile(std::wstring_view path) {
    // The folder as the system would name it: relative names made whole, so
    // that the chooser finds it whatever the current folder is then.
    const std::wstring given(path);
    std::wstring full(GetFullPathNameW(given.c_str(), 0, nullptr, nullptr), L'\0');
    wchar_t* name = nullptr;
    const DWORD length =
        full.empty()
            ? 0
            : GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
    if (length == 0 || length >= full.size() || !name)
        return;
    full.resize(static_cast<std::size_t>(name - full.data()));
    LastFolder() = std::move(full);
}

std::wstring ChoosePositionFile(HWND owner) {
    IFileOpenDialog* made = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&made))))
        return {};
    const ComPointer<IFileOpenDialog> dialog(made);
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog->GetOptions(&options)) ||
        FAILED(dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST)) ||
        FAILED(dialog->SetFileTypes(static_cast<UINT>(std::size(FileTypes)), FileTypes)) ||
        FAILED(dialog->SetFileTypeIndex(PositionFiles)))
        return {};
    OpenInLastFolder(*dialog);
    if (FAILED(dialog->Show(owner))) // cancelled, too
        return {};

    IShellItem* chosen = nullptr;
    if (FAILED(dialog->GetResult(&chosen)))
        return {};
    const ComPointer<IShellItem> item(chosen);
    wchar_t* name = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)))
        return {};
    std::wstring path(name);
    CoTaskMemFree(name);
    return path;
}

} // namespace Kestrov
