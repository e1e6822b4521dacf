// Kestrov — the labels' accessible objects.

#include "accessible_label.h"

#include <atomic>
#include <string>

#include <oleacc.h>

namespace Kestrov {

namespace {

// These are the names of the window properties that keep, on each control, the procedure it had
// before and its role.
constexpr wchar_t PreviousProcedure[] = L"Kestrov.AccessiblePrevious";
constexpr wchar_t RoleProperty[] = L"Kestrov.AccessibleRole";

// The system's proxy for the control, with the role, the value and the
// default action said as they are.
class LabelAccessible final : public IAccessible {
  public:
    // Takes over one reference to `proxy`, which the destructor releases.
    LabelAccessible(HWND control, AccessibleRole role, IAccessible* proxy)
        : control_(control), role_(role), proxy_(proxy) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (!object)
            return E_POINTER;
        // All three interfaces are answered with the same pointer, since IAccessible derives from
        // IDispatch, which derives from IUnknown.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 1 for the creator's reference, and the object deletes itself when the
    // last reference is released.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch: the proxy's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        // Type information and late-bound calls are left to the proxy, so only the overrides below
        // differ from the system's standard object.
        return proxy_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        return proxy_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override {
        return proxy_->GetIDsOfNames(id, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument) override {
        return proxy_->Invoke(member, id, locale, flags, parameters, result, exception, argument);
    }

    // IAccessible: what the label says of itself.
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        // Only the control itself (CHILDID_SELF) gets the overridden role; any other child id is
        // answered by the proxy.
        if (!Self(child))
            return proxy_->get_accRole(child, role);
        if (!role)
            return E_POINTER;
        role->vt = VT_I4;
        // Any role other than PushButton is reported as a progress bar.
        role->lVal =
            role_ == AccessibleRole::PushButton ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_PROGRESSBAR;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        // Only a progress bar has its value overridden; a push button's value comes from the
        // proxy.
        if (!Self(child) || role_ != AccessibleRole::ProgressBar)
            return proxy_->get_accValue(child, value);
        if (!value)
            return E_POINTER;
        // "42 %" is read as the value 42%.
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control_)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(
            GetWindowTextW(control_, text.data(), static_cast<int>(text.size()))));
        std::erase(text, L' ');
        *value = SysAllocString(text.c_str());
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        // Only a push button gets "Press" as its default action and a press on request; other
        // roles defer to the proxy.
        if (!Self(child) || role_ != AccessibleRole::PushButton)
            return proxy_->get_accDefaultAction(child, action);
        if (!action)
            return E_POINTER;
        *action = SysAllocString(L"Press");
        return *action ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!Self(child) || role_ != AccessibleRole::PushButton)
            return proxy_->accDoDefaultAction(child);
        // Posted: the caller gets its answer before the press ends the program.
        return PostMessageW(control_, BM_CLICK, 0, 0) ? S_OK : E_FAIL;
    }

    // IAccessible: the proxy's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        return proxy_->get_accParent(parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        return proxy_->get_accChildCount(count);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        return proxy_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return proxy_->get_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return proxy_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return proxy_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return proxy_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return proxy_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return proxy_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        return proxy_->get_accFocus(child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        return proxy_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return proxy_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        return proxy_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        return proxy_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        return proxy_->accHitTest(left, top, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return proxy_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        return proxy_->put_accValue(child, value);
    }

  private:
    // The destructor is private so that only Release can delete the object, which then gives back
    // the proxy's reference.
    ~LabelAccessible() { proxy_->Release(); }

    // A child id counts as the control only when it is an integer variant equal to CHILDID_SELF.
    static bool Self(const VARIANT& child) {
        return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
    }

    HWND control_;
    AccessibleRole role_;
    IAccessible* proxy_;
    std::atomic<ULONG> references_{1};
};

// This procedure replaces the control's own and passes every message on to the procedure stored at
// MakeAccessible.
LRESULT CALLBACK AnswerAccessibility(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(control, PreviousProcedure));
    // lParam is compared in its low 32 bits, since object ids such as OBJID_CLIENT are negative
    // LONGs while LPARAM may be wider.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == static_cast<LONG>(OBJID_CLIENT)) {
        IAccessible* proxy = nullptr;
        // If the standard object cannot be made, the request falls through to the previous
        // procedure unchanged.
        if (SUCCEEDED(CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&proxy)))) {
            const auto role = static_cast<AccessibleRole>(
                reinterpret_cast<std::uintptr_t>(GetPropW(control, RoleProperty)) - 1);
            auto* object = new LabelAccessible(control, role, proxy);
            // LresultFromObject takes its own reference for the caller, so the creator's reference
            // is released right after.
            const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
            object->Release();
            return result;
        }
    }
    // WM_NCDESTROY is a window's last message, so the original procedure is restored and the
    // properties are removed before it is passed on.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(control, PreviousProcedure);
        RemovePropW(control, RoleProperty);
    }
    return CallWindowProcW(previous, control, message, wParam, lParam);
}

} // namespace

void MakeAccessible(HWND control, AccessibleRole role) {
    // The role is stored before the procedure is replaced, so the first WM_GETOBJECT finds it.
    SetPropW(control, RoleProperty,
             reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(role) + 1));
    // SetWindowLongPtrW returns the procedure it replaced, and that procedure is kept as a
    // property for AnswerAccessibility to call and to restore.
    SetPropW(control, PreviousProcedure,
             reinterpret_cast<HANDLE>(SetWindowLongPtrW(
                 control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnswerAccessibility))));
}

} // namespace Kestrov
