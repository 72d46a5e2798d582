#include "base/LateCalls.h"

namespace {
bool pretendOld = false;
}

bool IsWindowsNT() {
    static const bool nt = [] {
        OSVERSIONINFOA version = {};
        version.dwOSVersionInfoSize = sizeof version;
        return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }();
    return nt;
}

void PretendOldWindows(bool old) {
    pretendOld = old;
}

bool PretendingOldWindows() {
    return pretendOld;
}

// The module must be loaded already: loading one here could run a planted
// copy from the search path.
FARPROC LateLookup(const char* module, const char* name, bool on9x) {
    if (!on9x && !IsWindowsNT()) return nullptr;
    HMODULE loaded = GetModuleHandleA(module);
    return loaded ? GetProcAddress(loaded, name) : nullptr;
}
