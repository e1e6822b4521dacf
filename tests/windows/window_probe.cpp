// Looks at the running Kestrov window from another program, as a screen
// reader and the taskbar do, and prints what it finds, one line each:
//   window_probe accessible   "window|NAME|ROLE|CLASS", then "exit|..." and
//                             "progress|...": the window and its label
//                             controls read through Active Accessibility
//                             (AccessibleObjectFromWindow), and their classes
//   window_probe style        "system menu", "minimise box", "caption",
//                             "frame": the window's style bits it has
//   window_probe minimise     minimises the window through its system menu's
//                             command, then restores it: "minimised" and
//                             "restored" when each took effect
//   window_probe press        presses the Exit button through its accessible
//                             object's default action, and prints its name
//   window_probe menu         ends with 0 when a popup menu is on the screen
// Ends with 1 when there is no Kestrov window, 2 when a reading failed.

#include <cstdio>
#include <string>

#include <oleacc.h>
#include <windows.h>

namespace {

constexpr int NoWindow = 1;
constexpr int Failed = 2;

std::string Utf8(const wchar_t* text, int length = -1) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, result.data(), size, nullptr, nullptr);
    if (length < 0 && !result.empty())
        result.pop_back(); // the terminating null
    return result;
}

std::string Taken(BSTR text) {
    std::string result = text ? Utf8(text, static_cast<int>(SysStringLen(text))) : "";
    SysFreeString(text);
    return result;
}

// The accessible object of a window's client area, or of the window itself.
// (The GUID comes from __uuidof: liboleacc's IID_IAccessible is an import
// stub when linked statically.)
IAccessible* Accessible(HWND window, LONG part) {
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(part), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&object))))
        return nullptr;
    return object;
}

// "NAME|ROLE", with the role in the system's words.
std::string Describe(IAccessible& object) {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string line = SUCCEEDED(object.get_accName(self, &name)) ? Taken(name) : "?";
    VARIANT role{};
    wchar_t roleText[128] = L"?";
    if (SUCCEEDED(object.get_accRole(self, &role)) && role.vt == VT_I4)
        GetRoleTextW(static_cast<DWORD>(role.lVal), roleText, 128);
    return line + "|" + Utf8(roleText);
}

// "KIND|NAME|ROLE|CLASS" for the window and each label control.
int PrintAccessible(HWND window) {
    const struct {
        const char* kind;
        HWND window;
    } parts[] = {
        {"window", window},
        {"exit", FindWindowExW(window, nullptr, L"Button", nullptr)},
        {"progress", FindWindowExW(window, nullptr, L"Static", nullptr)},
    };
    for (const auto& part : parts) {
        IAccessible* object = part.window ? Accessible(part.window, OBJID_CLIENT) : nullptr;
        if (!object)
            return Failed;
        wchar_t className[64] = L"";
        GetClassNameW(part.window, className, 64);
        std::printf("%s|%s|%s\n", part.kind, Describe(*object).c_str(), Utf8(className).c_str());
        object->Release();
    }
    return 0;
}

int PrintStyle(HWND window) {
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const struct {
        LONG_PTR bits;
        const char* name;
    } parts[] = {{WS_SYSMENU, "system menu"},
                 {WS_MINIMIZEBOX, "minimise box"},
                 {WS_CAPTION, "caption"},
                 {WS_THICKFRAME, "frame"}};
    for (const auto& part : parts)
        if ((style & part.bits) == part.bits)
            std::printf("%s\n", part.name);
    return 0;
}

// Waits up to five seconds for the window to reach the state.
bool Becomes(HWND window, bool iconic) {
    for (int i = 0; i < 50; ++i) {
        if ((IsIconic(window) != FALSE) == iconic)
            return true;
        Sleep(100);
    }
    return false;
}

int MinimiseAndRestore(HWND window) {
    SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (!Becomes(window, true))
        return Failed;
    std::printf("minimised\n");
    SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (!Becomes(window, false))
        return Failed;
    std::printf("restored\n");
    return 0;
}

// Presses Exit as a screen reader does: its accessible object's default
// action, read first ("Press") and printed.
int PressExit(HWND window) {
    const HWND exit = FindWindowExW(window, nullptr, L"Button", nullptr);
    IAccessible* object = exit ? Accessible(exit, OBJID_CLIENT) : nullptr;
    if (!object)
        return Failed;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR action = nullptr;
    const bool hasAction = SUCCEEDED(object->get_accDefaultAction(self, &action)) && action;
    const std::string named = Taken(action);
    const bool pressed = hasAction && SUCCEEDED(object->accDoDefaultAction(self));
    object->Release();
    if (!pressed)
        return Failed;
    std::printf("%s\n", named.c_str());
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const HWND window = FindWindowW(L"KestrovForm1", L"Kestrov");
    if (!window || argc != 2)
        return NoWindow;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring what = argv[1];
    int status = Failed;
    if (what == L"accessible")
        status = PrintAccessible(window);
    else if (what == L"style")
        status = PrintStyle(window);
    else if (what == L"minimise")
        status = MinimiseAndRestore(window);
    else if (what == L"press")
        status = PressExit(window);
    else if (what == L"menu") {
        // Popup menus are windows of the system's menu class, "#32768".
        const HWND menu = FindWindowW(L"#32768", nullptr);
        status = menu && IsWindowVisible(menu) ? 0 : Failed;
    }
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
