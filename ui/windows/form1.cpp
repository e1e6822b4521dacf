// Kestrov — the program's one window, in plain Win32.
//
// A borderless popup with the chessboard picture and two labels it draws
// itself, each in a child control that screen readers read. Sizes are at 96
// dots per inch and scaled to the monitor's DPI (the program is per-monitor
// DPI aware); above 100 % the picture comes from the double-size JPEG.

#include "form1.h"
#include "accessible_label.h"
#include "drop_target.h"
#include "file_chooser.h"
#include "picture.h"
#include "windows_extras.h"

namespace Kestrov {

namespace {

constexpr wchar_t ClassName[] = L"KestrovForm1";
constexpr int ClientWidth = 346;
constexpr int ClientHeight = 206;
constexpr RECT Label1Bounds{288, 18, 288 + 46, 18 + 16};
constexpr RECT Label3Bounds{288, 87, 288 + 46, 87 + 16};
constexpr COLORREF LightGrey = RGB(192, 192, 192);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF BevelLight = RGB(250, 250, 250);
constexpr COLORREF BevelDark = RGB(112, 112, 112);
constexpr int LabelFontPixels = 11;
constexpr int IconResource = 1;
constexpr wchar_t Escape = 27;
constexpr wchar_t Enter = 13;
constexpr wchar_t ControlO = 15;         // Ctrl+O's character
constexpr UINT TaskMessage = WM_APP + 1; // lParam: a task posted by Post
constexpr int Label1Id = 1;
constexpr int Label3Id = 3;

// The window's DPI where the system can tell it (Windows 10 1607 and later),
// otherwise the system's.
UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow)
        if (const UINT dpi = getDpiForWindow(window); dpi != 0)
            return dpi;
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

void FillColour(HDC dc, const RECT& area, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// A one-pixel bevel along the inside of `area`.
void DrawBevel(HDC dc, const RECT& area, bool raised) {
    const COLORREF topLeft = raised ? BevelLight : BevelDark;
    const COLORREF bottomRight = raised ? BevelDark : BevelLight;
    FillColour(dc, {area.left, area.top, area.right, area.top + 1}, topLeft);
    FillColour(dc, {area.left, area.top, area.left + 1, area.bottom}, topLeft);
    FillColour(dc, {area.left, area.bottom - 1, area.right, area.bottom}, bottomRight);
    FillColour(dc, {area.right - 1, area.top + 1, area.right, area.bottom}, bottomRight);
}

// The label's face: its colours, bevel and centred caption.
void DrawLabel(HDC dc, const RECT& area, const Label& label, HFONT font) {
    FillColour(dc, area, label.background);
    DrawBevel(dc, area, label.raised);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, label.text);
    RECT textArea = area;
    DrawTextW(dc, label.caption.c_str(), static_cast<int>(label.caption.size()), &textArea,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

// The progress display: the system's window-text colour on its window colour,
// readable in every scheme.
Label ProgressLabel() {
    return {Label3Bounds, L"0%", GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), false};
}

// The Exit button hands the pointer to the window under it, as the drawn
// label did: the window keeps the hover rule, the click and the focus.
LRESULT CALLBACK PassPointerOn(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCHITTEST)
        return HTTRANSPARENT;
    const auto button = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_USERDATA));
    return CallWindowProcW(button, control, message, wParam, lParam);
}

} // namespace

Form1::Form1(HINSTANCE instance)
    : Label1{Label1Bounds, L"Exit", LightGrey, Black, true}, Label3(ProgressLabel()),
      instance_(instance) {}

Form1::~Form1() {
    if (dropTarget_) {
        RevokeDragDrop(window_);
        dropTarget_->Release();
    }
    if (window_)
        DestroyWindow(window_);
    if (picture_)
        DeleteObject(picture_);
    if (font_)
        DeleteObject(font_);
}

bool Form1::Create() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance_;
    windowClass.hIcon = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass);

    // A popup has no frame, so the window is its client area. It has a
    // taskbar button like any program's window, and a system menu there to
    // minimise and close it; without a caption the menu draws nothing.
    window_ = CreateWindowExW(WS_EX_ACCEPTFILES | WS_EX_APPWINDOW, ClassName, L"Kestrov",
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, 0,
                              ClientWidth, ClientHeight, nullptr, nullptr, instance_, this);
    if (!window_ || !CreateLabelControls())
        return false;
    // A drag source has its answer before the conversion starts, so the
    // program the files come from is not held meanwhile.
    auto* dropTarget = new DropTarget(
        [this](std::wstring path) { Post([this, path] { ConvertDroppedPath(path); }); });
    if (SUCCEEDED(RegisterDragDrop(window_, dropTarget)))
        dropTarget_ = dropTarget;
    else
        dropTarget->Release();
    ApplyScale(WindowDpi(window_));

    // Centred on the primary screen, as a new program's window is expected.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT client = Scaled({0, 0, ClientWidth, ClientHeight});
    const RECT& screen = monitor.rcMonitor;
    SetWindowPos(window_, nullptr, screen.left + (screen.right - screen.left - client.right) / 2,
                 screen.top + (screen.bottom - screen.top - client.bottom) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool Form1::CreateLabelControls() {
    // Placed and sized with the window's scale (ApplyScale).
    Label1.control = CreateWindowExW(
        0, L"BUTTON", Label1.caption.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_OWNERDRAW,
        0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Label1Id)), instance_,
        nullptr);
    Label3.control = CreateWindowExW(
        0, L"STATIC", Label3.caption.c_str(), WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOPREFIX, 0,
        0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(Label3Id)), instance_,
        nullptr);
    if (!Label1.control || !Label3.control)
        return false;
    SetWindowLongPtrW(
        Label1.control, GWLP_USERDATA,
        SetWindowLongPtrW(Label1.control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PassPointerOn)));
    MakeAccessible(Label1.control, AccessibleRole::PushButton);
    MakeAccessible(Label3.control, AccessibleRole::ProgressBar);
    return true;
}

void Form1::Show(int showCommand) {
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
}

void Form1::SetProgressText(std::wstring_view text) {
    Label3.caption = text;
    if (!Label3.control)
        return;
    SetWindowTextW(Label3.control, Label3.caption.c_str()); // what a screen reader reads
    InvalidateRect(Label3.control, nullptr, FALSE);
    UpdateWindow(Label3.control);
}

void Form1::Post(std::function<void()> task) {
    auto posted = std::make_unique<std::function<void()>>(std::move(task));
    if (PostMessageW(window_, TaskMessage, 0, reinterpret_cast<LPARAM>(posted.get())))
        posted.release(); // the window's thread owns it now
}

LRESULT CALLBACK Form1::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT Form1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the picture covers everything
    case WM_MOUSEMOVE:
        MouseMove(
            Unscaled({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT at =
            Unscaled({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        if (PtInRect(&Label1.bounds, at)) {
            exitPressed_ = true; // a click is a press and a release on the label
            SetCapture(window_);
        } else if (message == WM_LBUTTONDBLCLK && !PtInRect(&Label3.bounds, at)) {
            ConvertChosen(); // a double-click on the board
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const POINT at =
            Unscaled({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        const bool click = exitPressed_ && PtInRect(&Label1.bounds, at);
        exitPressed_ = false;
        ReleaseCapture();
        if (click)
            Label1Click();
        return 0;
    }
    case WM_CHAR:
        switch (static_cast<wchar_t>(wParam)) {
        case Escape:
            EndProgram();
            break;
        case Enter:
        case ControlO:
            ConvertChosen();
            break;
        default: // every other key is ignored
            break;
        }
        return 0;
    case WM_COMMAND: // a screen reader pressed Exit
        if (LOWORD(wParam) == Label1Id && HIWORD(wParam) == BN_CLICKED)
            Label1Click();
        return 0;
    case WM_DRAWITEM:
        DrawLabelControl(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_CONTEXTMENU:
        ShowContextMenu(lParam);
        return 0;
    case WM_DROPFILES:
        ConvertDropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    case TaskMessage: {
        const std::unique_ptr<std::function<void()>> task(
            reinterpret_cast<std::function<void()>*>(lParam));
        (*task)();
        return 0;
    }
    case WM_CLOSE: // Alt+F4: as "Exit"
        Label1Click();
        return 0;
    case WM_SYSCOLORCHANGE: // the progress display follows the system's colours
        Label3.background = GetSysColor(COLOR_WINDOW);
        Label3.text = GetSysColor(COLOR_WINDOWTEXT);
        InvalidateRect(Label3.control, nullptr, FALSE);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam) // the session may end the process as soon as this returns
            EndProgram();
        return 0;
    case WM_DPICHANGED: {
        ApplyScale(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void Form1::Paint() {
    PAINTSTRUCT paint;
    const HDC target = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    // The picture alone: the label controls draw themselves over it.
    if (picture_) {
        const HDC pictureDc = CreateCompatibleDC(target);
        const HGDIOBJ oldPicture = SelectObject(pictureDc, picture_);
        BitBlt(target, 0, 0, client.right, client.bottom, pictureDc, 0, 0, SRCCOPY);
        SelectObject(pictureDc, oldPicture);
        DeleteDC(pictureDc);
    } else {
        FillColour(target, client, LightGrey);
    }
    EndPaint(window_, &paint);
}

void Form1::DrawLabelControl(const DRAWITEMSTRUCT& item) {
    const Label& label = item.hwndItem == Label1.control ? Label1 : Label3;
    const RECT& area = item.rcItem;
    // Drawn off screen and copied in one piece, so the label never flickers.
    const HDC dc = CreateCompatibleDC(item.hDC);
    const HBITMAP buffer = CreateCompatibleBitmap(item.hDC, area.right, area.bottom);
    const HGDIOBJ oldBuffer = SelectObject(dc, buffer);
    DrawLabel(dc, area, label, font_);
    BitBlt(item.hDC, 0, 0, area.right, area.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBuffer);
    DeleteObject(buffer);
    DeleteDC(dc);
}

void Form1::MouseMove(POINT at) {
    // No timer and no test of the colour: every move decides it afresh.
    if (PtInRect(&Label1.bounds, at))
        SetLabelBackground(Label1, Red);
    else if (!PtInRect(&Label3.bounds, at)) // moving over the progress display changes nothing
        SetLabelBackground(Label1, LightGrey);
}

void Form1::SetLabelBackground(Label& label, COLORREF colour) {
    if (label.background == colour)
        return;
    label.background = colour;
    InvalidateRect(label.control, nullptr, FALSE);
}

void Form1::Label1Click() {
    ShowWindow(window_, SW_HIDE); // closed first, then the program ends
    EndProgram();
}

void Form1::EndProgram() {
    if (events_.endRequested)
        events_.endRequested();
    else
        PostQuitMessage(0);
}

void Form1::ShowContextMenu(LPARAM at) {
    constexpr UINT StandardFormatItem = 1;
    if (!events_.standardFormat || !events_.standardFormatChosen)
        return;
    POINT place{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (at == static_cast<LPARAM>(-1)) { // from the keyboard: at the board's middle
        RECT client;
        GetClientRect(window_, &client);
        place = {client.right / 2, client.bottom / 2};
        ClientToScreen(window_, &place);
    }
    const bool standard = events_.standardFormat();
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | (standard ? MF_CHECKED : MF_UNCHECKED), StandardFormatItem,
                L"Standard PGN for other programs");
    const UINT chosen =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         place.x, place.y, 0, window_, nullptr));
    DestroyMenu(menu);
    if (chosen == StandardFormatItem)
        events_.standardFormatChosen(!standard);
}

void Form1::ConvertDropped(HDROP drop) {
    // Only the first file counts. The drop is answered before the conversion
    // starts, so the program the file came from is not held meanwhile.
    std::wstring path;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        path.resize(DragQueryFileW(drop, 0, nullptr, 0));
        DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size() + 1));
    }
    DragFinish(drop);
    if (!path.empty())
        ConvertDroppedPath(path);
}

void Form1::ConvertDroppedPath(const std::wstring& path) {
    if (events_.fileDropped)
        events_.fileDropped(path);
}

void Form1::ConvertChosen() {
    const std::wstring path = ChoosePositionFile(window_);
    if (!path.empty() && events_.fileDropped)
        events_.fileDropped(path);
}

void Form1::ApplyScale(UINT dpi) {
    dpi_ = dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
    const RECT client = Scaled({0, 0, ClientWidth, ClientHeight});

    // The picture at its own size at 100 %, otherwise the double-size one
    // brought to the window's size.
    const bool own = dpi_ == USER_DEFAULT_SCREEN_DPI;
    if (const HBITMAP picture = LoadJpegResource(instance_, own ? L"BACKGROUND" : L"BACKGROUND2X",
                                                 client.right, client.bottom)) {
        if (picture_)
            DeleteObject(picture_);
        picture_ = picture;
    }

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    font.lfHeight = -MulDiv(LabelFontPixels, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
    font.lfWidth = 0;
    if (const HFONT made = CreateFontIndirectW(&font)) {
        if (font_)
            DeleteObject(font_);
        font_ = made;
    }

    SetWindowPos(window_, nullptr, 0, 0, client.right, client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (const Label* label : {&Label1, &Label3}) {
        const RECT area = Scaled(label->bounds);
        SetWindowPos(label->control, nullptr, area.left, area.top, area.right - area.left,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

RECT Form1::Scaled(const RECT& logical) const {
    const auto scale = [this](LONG value) {
        return static_cast<LONG>(MulDiv(value, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI));
    };
    return {scale(logical.left), scale(logical.top), scale(logical.right), scale(logical.bottom)};
}

POINT Form1::Unscaled(POINT physical) const {
    return {MulDiv(physical.x, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi_)),
            MulDiv(physical.y, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi_))};
}

} // namespace Kestrov
