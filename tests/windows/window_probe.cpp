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
//   window_probe components   "LABEL|fits" or "LABEL|cut" for each item of
//                             the components list of the installer's window
//                             ("Kestrov Setup: ..."): fits when the item's text
//                             lies whole in the list, without a scroll bar
//   window_probe message      the text of the window's message box (a
//                             dialog titled "Kestrov" of its process), as
//                             the box shows it
// Ends with 1 when there is no Kestrov window, 2 when a reading failed.

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <oleacc.h>
#include <windows.h>

#include <commctrl.h> // after windows.h, which it needs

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

// The list is another process's: an item's rectangle and text are asked for
// in memory of that process.
int PrintComponents() {
    // Titled "Kestrov Setup: " and the page's name.
    HWND setup = nullptr;
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            wchar_t title[64] = L"";
            GetWindowTextW(window, title, 64);
            if (!std::wstring_view(title).starts_with(L"Kestrov Setup"))
                return TRUE;
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&setup));
    if (!setup)
        return NoWindow;
    HWND tree = nullptr;
    EnumChildWindows(
        setup,
        [](HWND child, LPARAM found) -> BOOL {
            wchar_t name[32] = L"";
            GetClassNameW(child, name, 32);
            if (std::wstring_view(name) != WC_TREEVIEWW || !IsWindowVisible(child))
                return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tree));
    DWORD processId = 0;
    if (!tree || !GetWindowThreadProcessId(tree, &processId))
        return Failed;
    const HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return Failed;
    struct Shared {
        RECT rect;
        TVITEMW item;
        wchar_t text[256];
    };
    auto* shared = static_cast<Shared*>(
        VirtualAllocEx(process, nullptr, sizeof(Shared), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    RECT client{};
    GetClientRect(tree, &client);
    const bool scrolls = (GetWindowLongPtrW(tree, GWL_STYLE) & WS_HSCROLL) != 0;
    int status = shared ? 0 : Failed;
    for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
         item && status == 0;
         item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        // TVM_GETITEMRECT takes the item in the rectangle it fills.
        Shared local{};
        std::memcpy(&local.rect, &item, sizeof item);
        local.item.mask = TVIF_TEXT;
        local.item.hItem = item;
        local.item.pszText = shared->text;
        local.item.cchTextMax = 256;
        if (!WriteProcessMemory(process, shared, &local, sizeof local, nullptr) ||
            !SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&shared->rect)) ||
            !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&shared->item)) ||
            !ReadProcessMemory(process, shared, &local, sizeof local, nullptr)) {
            status = Failed;
            break;
        }
        local.text[255] = L'\0';
        const bool fits =
            !scrolls && local.rect.left >= client.left && local.rect.right <= client.right;
        std::printf("%s|%s\n", Utf8(local.text).c_str(), fits ? "fits" : "cut");
    }
    if (shared)
        VirtualFreeEx(process, shared, 0, MEM_RELEASE);
    CloseHandle(process);
    return status;
}

int PrintMessage(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HWND box = nullptr;
    while ((box = FindWindowExW(nullptr, box, L"#32770", L"Kestrov"))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner == process)
            break;
    }
    if (!box)
        return Failed;
    // The icon is a static control without text; the message is the other.
    for (HWND child = nullptr; (child = FindWindowExW(box, child, L"Static", nullptr));) {
        wchar_t text[4096];
        const int length = GetWindowTextW(child, text, 4096);
        if (length > 0)
            std::printf("%s\n", Utf8(text, length).c_str());
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring_view(argv[1]) == L"components") {
        const int status = PrintComponents();
        std::fflush(stdout);
        return status;
    }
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
    else if (what == L"message")
        status = PrintMessage(window);
    else if (what == L"menu") {
        // Popup menus are windows of the system's menu class, "#32768".
        const HWND menu = FindWindowW(L"#32768", nullptr);
        status = menu && IsWindowVisible(menu) ? 0 : Failed;
    }
    std::fflush(stdout);
    CoUninitialize();
    return status;
}
