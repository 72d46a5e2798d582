#include "vcl/NewerApi.h"
#include <commctrl.h>
#include "base/LateCalls.h"

namespace newerapi {

// Owned top-level windows report their owner as parent, so only child
// windows are walked up.
static HWND WalkToRoot(HWND h) {
    if (!IsWindow(h)) return nullptr;
    while (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) {
        HWND parent = GetParent(h);
        if (!parent) break;
        h = parent;
    }
    return h;
}

HWND RootWindow(HWND h) {
    if (const auto getAncestor = late::GetAncestor()) return getAncestor(h, GA_ROOT);
    return WalkToRoot(h);
}

HWND CreateUtilityWindow(const char* className, HINSTANCE instance) {
    // Before 2000 a message-only parent is refused; the window is then an
    // unseen top-level one, kept off the taskbar.
    if (!PretendingOldWindows()) {
        if (HWND h = CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr))
            return h;
    }
    return CreateWindowExA(WS_EX_TOOLWINDOW, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

void InitCommonControlClasses(DWORD classes) {
    if (const auto initEx = late::InitCommonControlsEx()) {
        INITCOMMONCONTROLSEX icc = {sizeof icc, classes};
        if (initEx(&icc)) return;
    }
    InitCommonControls();
}

}  // namespace newerapi
