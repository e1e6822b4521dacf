// Kestrov — the window's OLE drop target: files dragged from Explorer, the
// desktop, a download list or any other program, taken as the drag source
// expects.

#pragma once

#include <functional>
#include <string>

#include <windows.h>

#include <ole2.h> // after windows.h, which it needs

namespace Kestrov {

// Takes files (CF_HDROP, or a shell ID list of file-system items) with the
// copy effect, and shows "no drop" for anything else. A drop hands over the
// first file's path (a shortcut as itself); the drag source has its answer
// once `dropped` returns, so `dropped` should only post the conversion.
// Reference counted: made with one reference, which its owner releases.
class DropTarget final : public IDropTarget {
  public:
    explicit DropTarget(std::function<void(std::wstring path)> dropped);
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override;
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at,
                                   DWORD* effect) override;

  private:
    ~DropTarget() = default;
    DWORD Effect(DWORD allowed) const;

    std::function<void(std::wstring path)> dropped_;
    bool files_ = false; // what is dragged over the window holds files
    LONG references_ = 1;
};

} // namespace Kestrov
