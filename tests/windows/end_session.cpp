// Tells the Kestrov window that the session is ending, as Windows does at
// log-off: WM_ENDSESSION with wParam TRUE. The message is posted, so it waits
// in the window's queue when this returns; Windows sends it, which the window
// handles the same way. Returns 0 when posted, 1 when there is no window.

#include <windows.h>

int wmain() {
    const HWND window = FindWindowW(L"KestrovForm1", L"Kestrov");
    if (!window || !PostMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF))
        return 1;
    return 0;
}
