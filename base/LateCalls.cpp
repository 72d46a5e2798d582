#include "base/LateCalls.h"
#include <atomic>

namespace {

bool pretendOld = false;
// Zero before the first use: nothing runs at load.
std::atomic<FARPROC> found[late::EntryCount];
std::atomic<bool> looked[late::EntryCount];

}  // namespace

bool IsWindowsNT() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

void PretendOldWindows(bool old) {
    pretendOld = old;
}

bool PretendingOldWindows() {
    return pretendOld;
}

// The module must be loaded already: loading one by a plain name could pick
// up a planted copy from the current folder.
FARPROC LateLookup(const char* module, const char* name, bool on9x) {
    if (!on9x && !IsWindowsNT()) return nullptr;
    HMODULE loaded = GetModuleHandleA(module);
    return loaded ? GetProcAddress(loaded, name) : nullptr;
}

// Two threads may both look an entry up the first time; they find the same.
FARPROC LateEntry(int index, const char* module, const char* name, bool on9x) {
    if (pretendOld) return nullptr;
    if (!looked[index].load(std::memory_order_acquire)) {
        found[index].store(LateLookup(module, name, on9x), std::memory_order_relaxed);
        looked[index].store(true, std::memory_order_release);
    }
    return found[index].load(std::memory_order_relaxed);
}
