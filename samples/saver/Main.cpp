// Ribbons: a sample companion program for the screen saver kit. Any ordinary program
// can be packaged; this one behaves as a screen saver should: it fills every monitor,
// animates, and ends when the user touches the keyboard or the mouse.
#include "samples/saver/SaverWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    SaverWindow window(instance);
    if (!window.created()) return 1;
    ShowCursor(FALSE);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    ShowCursor(TRUE);
    return 0;
}
