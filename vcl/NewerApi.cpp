#include "vcl/NewerApi.h"
#include <commctrl.h>
#include "base/SystemProc.h"

namespace newerapi {

static bool pretendOlder = false;

FARPROC Find(const char* module, const char* name) {
    return pretendOlder ? nullptr : SystemProc<FARPROC>(module, name);
}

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
    using GetAncestorFn = HWND(WINAPI*)(HWND, UINT);
    // Looked up once per process; asked for every message.
    static const auto getAncestor = SystemProc<GetAncestorFn>("user32.dll", "GetAncestor");
    if (getAncestor && !pretendOlder) return getAncestor(h, GA_ROOT);
    return WalkToRoot(h);
}

HWND CreateUtilityWindow(const char* className, HINSTANCE instance) {
    // Before 2000 a message-only parent is refused; the window is then an
    // unseen top-level one, kept off the taskbar.
    if (!pretendOlder) {
        if (HWND h = CreateWindowExA(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr))
            return h;
    }
    return CreateWindowExA(WS_EX_TOOLWINDOW, className, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

void InitCommonControlClasses(DWORD classes) {
    using InitExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    if (auto initEx = FindAs<InitExFn>("comctl32.dll", "InitCommonControlsEx")) {
        INITCOMMONCONTROLSEX icc = {sizeof icc, classes};
        if (initEx(&icc)) return;
    }
    InitCommonControls();
}

OlderWindows::OlderWindows() : previous_(pretendOlder) {
    pretendOlder = true;
}
OlderWindows::~OlderWindows() {
    pretendOlder = previous_;
}

}  // namespace newerapi
