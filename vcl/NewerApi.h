#pragma once
// Calls that older Windows lacks (95, 98, ME, NT 4.0), looked up at run time
// so the programs still load there, each with a fallback that behaves the same.
#include <windows.h>

namespace newerapi {

// The function `name` of the loaded system module `module`, or null where
// this Windows lacks it (or while OlderWindows pretends so).
FARPROC Find(const char* module, const char* name);

template <class F>
F FindAs(const char* module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(Find(module, name)));
}

// The top-level window that `h` belongs to: GetAncestor(h, GA_ROOT).
HWND RootWindow(HWND h);

// A hidden window for internal messages and timers: message-only where the
// system has them (2000 and later), otherwise an invisible tool window.
HWND CreateUtilityWindow(const char* className, HINSTANCE instance);

// Registers the common controls in `classes` (ICC_* flags); the whole set
// where InitCommonControlsEx is missing (comctl32 before 4.70).
void InitCommonControlClasses(DWORD classes);

// Tests: while alive, every call above takes its older-Windows path.
class OlderWindows {
public:
    OlderWindows();
    ~OlderWindows();
    OlderWindows(const OlderWindows&) = delete;
    OlderWindows& operator=(const OlderWindows&) = delete;

private:
    bool previous_;
};

}  // namespace newerapi
