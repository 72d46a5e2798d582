/*
 * Finds two KERNEL32 functions at run time, so a system without one yields a null pointer instead
 * of a program that cannot load.
 */
#include "LateKernel32.h"

namespace {

template <class F>
void Find(HMODULE kernel, const char* name, F& into) {
    into = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

LateKernel32 Lookup() {
    LateKernel32 k;
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    if (!kernel) return k;
    Find(kernel, "SetDllDirectoryA", k.SetDllDirectoryA);
    Find(kernel, "AddVectoredExceptionHandler", k.AddVectoredExceptionHandler);
    return k;
}

bool pretendOld = false;

}  // namespace

const LateKernel32& Kernel32Late() {
    static const LateKernel32 found = Lookup();
    static const LateKernel32 none;
    // Read on every call, so the switch works even after the one lookup.
    return pretendOld ? none : found;
}

void PretendOldKernel32(bool old) { pretendOld = old; }
