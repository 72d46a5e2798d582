#pragma once
// Calls newer than Windows 95 and NT 4.0 are looked up at run time, never
// imported, so the programs still load where the system lacks them.
#include <windows.h>

// Function `name` of the already loaded system DLL `dll`, typed; null when
// either is missing.
template <class F>
F SystemProc(const char* dll, const char* name) {
    HMODULE module = GetModuleHandleA(dll);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}
