// Kestrov — the window's OLE drop target.

#include "drop_target.h"

#include <cwchar>
#include <utility>

#include <shellapi.h>
#include <shlobj.h>

namespace Kestrov {

namespace {

// Reads files dragged onto the window through OLE. HoldsFiles checks, on DragEnter and Drop,
// whether the data offers CF_HDROP or a shell ID list. Effect turns that answer into the copy or
// link effect the source allows. Drop reads the first path with FirstDroppedFile and hands it to
// the callback. files_ carries the DragEnter answer to each DragOver and is cleared on DragLeave
// and after Drop.
CLIPFORMAT ShellIdList() {
    static const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_SHELLIDLIST));
    return format;
}

// The content aspect, index -1 for any, in global memory; FirstDroppedFile reads only an HGLOBAL
// medium.
FORMATETC Wanted(CLIPFORMAT format) {
    return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool HoldsFiles(IDataObject* data) {
    FORMATETC files = Wanted(CF_HDROP);
    FORMATETC items = Wanted(ShellIdList());
    return data && (data->QueryGetData(&files) == S_OK || data->QueryGetData(&items) == S_OK);
}

// The first of the dropped files (CF_HDROP).
std::wstring FirstFile(HGLOBAL list) {
    // Index 0xFFFFFFFF returns the count; with a null buffer the length without terminator comes
    // back, e.g. 10 for C:\x\y.fen, so size + 1 = 11 leaves room for the terminator std::wstring
    // keeps.
    const auto drop = static_cast<HDROP>(list);
    std::wstring path;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        path.resize(DragQueryFileW(drop, 0, nullptr, 0));
        DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size() + 1));
    }
    return path;
}

// The path of the first of the dropped shell items: a folder's ID list
// followed by its items' (CIDA); nothing for an item outside the file system.
std::wstring FirstItem(HGLOBAL list) {
    std::wstring path;
    const auto* items = static_cast<const CIDA*>(GlobalLock(list));
    if (!items)
        return path;
    if (items->cidl > 0) {
        const auto* bytes = reinterpret_cast<const BYTE*>(items);
        const UINT* offsets = items->aoffset;
        // aoffset[0] is the parent folder's absolute ID list, aoffset[1] the first item's relative
        // to it; cidl > 0 means that second entry exists.
        const auto folder = reinterpret_cast<PCIDLIST_ABSOLUTE>(bytes + offsets[0]);
        const auto item = reinterpret_cast<PCUIDLIST_RELATIVE>(bytes + offsets[1]);
        if (const PIDLIST_ABSOLUTE full = ILCombine(folder, item)) {
            std::wstring buffer(32768, L'\0');
            // Fails for items outside the file system, which leaves path empty; on success the
            // buffer is cut back to the text before its terminator.
            if (SHGetPathFromIDListEx(full, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      GPFIDL_DEFAULT)) {
                buffer.resize(std::wcslen(buffer.c_str()));
                path = std::move(buffer);
            }
            ILFree(full);
        }
    }
    GlobalUnlock(list);
    return path;
}

std::wstring FirstDroppedFile(IDataObject* data) {
    // CF_HDROP is tried first, and the first format the source hands over is the only one read.
    for (const CLIPFORMAT format : {CLIPFORMAT{CF_HDROP}, ShellIdList()}) {
        FORMATETC wanted = Wanted(format);
        STGMEDIUM medium{};
        if (FAILED(data->GetData(&wanted, &medium)))
            continue;
        std::wstring path;
        if (medium.tymed == TYMED_HGLOBAL)
            path = format == CF_HDROP ? FirstFile(medium.hGlobal) : FirstItem(medium.hGlobal);
        ReleaseStgMedium(&medium);
        return path;
    }
    return {};
}

} // namespace

DropTarget::DropTarget(std::function<void(std::wstring path)> dropped)
    : dropped_(std::move(dropped)) {}

HRESULT STDMETHODCALLTYPE DropTarget::QueryInterface(REFIID id, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DropTarget::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE DropTarget::Release() {
    const auto left = static_cast<ULONG>(InterlockedDecrement(&references_));
    // The destructor is private, so the last Release is the only way one is destroyed.
    if (left == 0)
        delete this;
    return left;
}

// Reading a file takes nothing from the source: a copy where it allows one.
DWORD DropTarget::Effect(DWORD allowed) const {
    if (!files_)
        return DROPEFFECT_NONE;
    // Copy wins when both are allowed: a source allowing copy, move and link (7) gets copy (1).
    if (allowed & DROPEFFECT_COPY)
        return DROPEFFECT_COPY;
    if (allowed & DROPEFFECT_LINK)
        return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    files_ = HoldsFiles(data);
    *effect = Effect(*effect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    *effect = Effect(*effect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::DragLeave() {
    files_ = false;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE DropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    // Checked afresh on the dropped data, then cleared so the next drag starts with nothing held.
    files_ = HoldsFiles(data);
    *effect = Effect(*effect);
    files_ = false;
    if (*effect == DROPEFFECT_NONE)
        return S_OK;
    std::wstring path = FirstDroppedFile(data);
    if (path.empty()) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    dropped_(std::move(path));
    return S_OK;
}

} // namespace Kestrov
