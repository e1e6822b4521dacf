// Kestrov — the program's one window, in plain Win32.

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

#include <shellapi.h> // after windows.h, which it needs

namespace Kestrov {

// A label the window draws itself. Each has a child control of its own, a
// button or a static text with the caption, for screen readers to find; the
// controls let the pointer through and take no focus, so the window sees
// every pointer movement and every key.
struct Label {
    RECT bounds; // at 96 dots per inch
    std::wstring caption;
    COLORREF background;
    COLORREF text;
    bool raised;            // a bevel that stands out (Exit) or sinks in (progress)
    HWND control = nullptr; // made with the window
};

class DropTarget;

class Form1 {
  public:
    explicit Form1(HINSTANCE instance);
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Creates the window, hidden and centred on the screen; false when the
    // system gave no window. Files are taken from OLE drags where the thread
    // has OLE (OleInitialize), otherwise from the system's WM_DROPFILES.
    bool Create();
    void Show(int showCommand);
    HWND Handle() const { return window_; }
    bool IsVisible() const { return window_ && IsWindowVisible(window_); }

    // What the window reports; set before it is shown. A drop, or a file
    // chosen in the file chooser (Ctrl+O, Enter, a double-click on the
    // board), hands over the file's path as given (a shortcut as itself); "Exit", Esc, a close
    // (Alt+F4, the taskbar's Close) and the end of the session ask for the program to end. The
    // board's context menu (a right click, the menu key, Shift+F10) shows whether records are
    // written in the standard format, and a choice there hands over the new setting.
    struct Events {
        std::function<void(std::wstring_view path)> fileDropped;
        std::function<void()> endRequested;
        std::function<bool()> standardFormat;
        std::function<void(bool standard)> standardFormatChosen;
    };
    void SetEvents(Events events) { events_ = std::move(events); }

    // Sets the progress display and repaints it at once.
    void SetProgressText(std::wstring_view text);

    // Runs `task` on the window's thread, after the tasks posted before it;
    // may be called from any thread, and never waits for the window.
    void Post(std::function<void()> task);

    Label Label1; // "Exit"
    Label Label3; // the progress display

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool CreateLabelControls();
    void Paint();
    void DrawLabelControl(const DRAWITEMSTRUCT& item);
    void MouseMove(POINT at);
    void Label1Click();
    void EndProgram();
    void ConvertDropped(HDROP drop);
    void ConvertDroppedPath(const std::wstring& path);
    void ConvertChosen();
    void ShowContextMenu(LPARAM at);
    void SetLabelBackground(Label& label, COLORREF colour);
    void ApplyScale(UINT dpi);
    RECT Scaled(const RECT& logical) const;
    POINT Unscaled(POINT physical) const;

    HINSTANCE instance_;
    HWND window_ = nullptr;
    DropTarget* dropTarget_ = nullptr; // registered with the window
    Events events_;
    HBITMAP picture_ = nullptr;
    HFONT font_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool exitPressed_ = false;
};

} // namespace Kestrov
