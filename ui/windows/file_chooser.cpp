// Kestrov — the system's file chooser, for opening a position file from the
// keyboard.

#include "file_chooser.h"

#include <memory>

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

} // namespace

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
