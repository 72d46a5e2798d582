#pragma once
// What the class layer does where older Windows (95, 98, ME, NT 4.0) lacks a
// newer call or feature: a fallback that behaves the same. The calls are
// entries of base/LateCalls.h; its switch takes every fallback below.
#include <windows.h>

namespace newerapi {

// The top-level window that `h` belongs to: GetAncestor(h, GA_ROOT).
HWND RootWindow(HWND h);

// A hidden window for internal messages and timers: message-only where the
// system has them (2000 and later), otherwise an invisible tool window.
HWND CreateUtilityWindow(const char* className, HINSTANCE instance);

// Registers the common controls in `classes` (ICC_* flags); the whole set
// where InitCommonControlsEx is missing (comctl32 before 4.70).
void InitCommonControlClasses(DWORD classes);

}  // namespace newerapi
