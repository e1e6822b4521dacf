// Drags files onto the Kestrov window from another process as Explorer does:
// a real OLE drag (DoDragDrop) of a data object holding the files as CF_HDROP,
// with the pointer over the window's board. The drag ends with a drop once
// the window has shown its effect, or is cancelled then with --cancel; with
// --text the data object holds text and no files, with --items the files as
// a shell ID list (a folder and its items), as Explorer also offers them
// and some views offer them alone. Prints the effect the
// window showed, how the drag ended and the effect it ended with: "copy
// dropped copy", "copy cancelled none".
//
// Usage: drag_files [--cancel] [--text | --items] FILE...
// With --items the files share one folder.
// Status: 0 once the drag has ended, 2 without a Kestrov window.

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

namespace {

const char* EffectName(DWORD effect) {
    if (effect & DROPEFFECT_COPY)
        return "copy";
    if (effect & DROPEFFECT_MOVE)
        return "move";
    if (effect & DROPEFFECT_LINK)
        return "link";
    return "none";
}

std::string BytesOf(const void* data, std::size_t size) {
    return std::string(static_cast<const char*>(data), size);
}

// The files as a drop hands them over: a DROPFILES header and the names,
// each ended by a null, the list by a second one. Text: the names on lines.
std::string FileList(CLIPFORMAT format, const std::vector<std::wstring>& files) {
    std::wstring list;
    for (const std::wstring& file : files)
        list += file + (format == CF_HDROP ? std::wstring(1, L'\0') : std::wstring(L"\r\n"));
    list += L'\0';
    std::string bytes;
    if (format == CF_HDROP) {
        DROPFILES drop{};
        drop.pFiles = sizeof(DROPFILES);
        drop.fWide = TRUE;
        bytes = BytesOf(&drop, sizeof drop);
    }
    return bytes + BytesOf(list.data(), list.size() * sizeof(wchar_t));
}

// The files as a shell ID list (CIDA): the count, the offsets of the
// folder's ID list and of each item's, then the lists themselves.
std::string ItemList(const std::vector<std::wstring>& files) {
    std::wstring folder = files.front();
    folder.resize(folder.find_last_of(L'\\'));
    std::vector<std::wstring> names{folder};
    names.insert(names.end(), files.begin(), files.end());
    std::vector<std::string> lists;
    for (const std::wstring& name : names) {
        PIDLIST_ABSOLUTE list = nullptr;
        if (FAILED(SHParseDisplayName(name.c_str(), nullptr, &list, 0, nullptr)))
            return {};
        // The folder whole; an item as its last part, relative to the folder.
        const auto* part = lists.empty() ? list : ILFindLastID(list);
        lists.push_back(BytesOf(part, ILGetSize(part)));
        ILFree(list);
    }
    std::vector<UINT> header{static_cast<UINT>(files.size())};
    UINT offset = static_cast<UINT>((lists.size() + 1) * sizeof(UINT));
    for (const std::string& list : lists) {
        header.push_back(offset);
        offset += static_cast<UINT>(list.size());
    }
    std::string bytes = BytesOf(header.data(), header.size() * sizeof(UINT));
    for (const std::string& list : lists)
        bytes += list;
    return bytes;
}

HGLOBAL MakeData(const std::string& bytes) {
    const HGLOBAL memory = GlobalAlloc(GHND, bytes.size());
    if (!memory)
        return nullptr;
    std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
    GlobalUnlock(memory);
    return memory;
}

class DataObject final : public IDataObject {
  public:
    DataObject(CLIPFORMAT format, std::string bytes)
        : format_{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, bytes_(std::move(bytes)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; } // on the stack

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* wanted, STGMEDIUM* medium) override {
        if (QueryGetData(wanted) != S_OK)
            return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = MakeData(bytes_);
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* wanted) override {
        return wanted && wanted->cfFormat == format_.cfFormat && (wanted->tymed & TYMED_HGLOBAL) &&
                       wanted->dwAspect == DVASPECT_CONTENT
                   ? S_OK
                   : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        return SHCreateStdEnumFmtEtc(1, &format_, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

  private:
    FORMATETC format_;
    std::string bytes_;
    ULONG references_ = 1;
};

// Goes on until the window has answered with the pointer over it (the
// pointer set before the drag may reach the system a moment later); then
// drops or cancels.
class DropSource final : public IDropSource {
  public:
    DropSource(HWND window, bool cancel) : window_(window), cancel_(cancel) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == IID_IUnknown || id == IID_IDropSource) {
            *object = static_cast<IDropSource*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; } // on the stack

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
        if (!answered_)
            return S_OK;
        return cancel_ ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
        POINT at{};
        GetCursorPos(&at);
        const HWND under = WindowFromPoint(at);
        if (under != window_ && !IsChild(window_, under))
            return DRAGDROP_S_USEDEFAULTCURSORS;
        shown = effect;
        answered_ = true;
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }

    DWORD shown = DROPEFFECT_NONE;

  private:
    HWND window_;
    bool cancel_;
    bool answered_ = false;
    ULONG references_ = 1;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    bool cancel = false;
    CLIPFORMAT format = CF_HDROP;
    std::vector<std::wstring> files;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view argument = argv[i];
        if (argument == L"--cancel")
            cancel = true;
        else if (argument == L"--text")
            format = CF_UNICODETEXT;
        else if (argument == L"--items")
            format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_SHELLIDLIST));
        else {
            std::wstring path(32768, L'\0');
            path.resize(
                GetFullPathNameW(argv[i], static_cast<DWORD>(path.size()), path.data(), nullptr));
            files.push_back(std::move(path));
        }
    }
    const HWND window = FindWindowW(L"KestrovForm1", L"Kestrov");
    if (!window) {
        std::fputs("no Kestrov window\n", stderr);
        return 2;
    }
    // The middle of the board, left of the labels.
    POINT board{100, 100};
    ClientToScreen(window, &board);
    SetCursorPos(board.x, board.y);

    if (FAILED(OleInitialize(nullptr)) || files.empty())
        return 2;
    DataObject data(format, format == CF_HDROP || format == CF_UNICODETEXT ? FileList(format, files)
                                                                           : ItemList(files));
    DropSource source(window, cancel);
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT ended =
        DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    std::printf("%s %s %s\n", EffectName(source.shown),
                ended == DRAGDROP_S_DROP ? "dropped" : "cancelled", EffectName(effect));
    OleUninitialize();
    return 0;
}
