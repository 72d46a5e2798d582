/*
 * Fills a table of kernel32 entries once, at the first Kernel32Late call, and hands out either
 * that table or an all-null one.
 */
#include "base/LateKernel32.h"
#include "base/SystemProc.h"

namespace {

LateKernel32 Lookup() {
    LateKernel32 k;
    k.SetDllDirectoryA = SystemProc<decltype(k.SetDllDirectoryA)>("kernel32.dll", "SetDllDirectoryA");
    k.AddVectoredExceptionHandler =
        SystemProc<decltype(k.AddVectoredExceptionHandler)>("kernel32.dll", "AddVectoredExceptionHandler");
    k.RemoveVectoredExceptionHandler =
        SystemProc<decltype(k.RemoveVectoredExceptionHandler)>("kernel32.dll", "RemoveVectoredExceptionHandler");
    return k;
}

bool pretendOld = false;

}  // namespace

const LateKernel32& Kernel32Late() {
    static const LateKernel32 found = Lookup();
    static const LateKernel32 none;
    // Chosen at each call, so a reference fetched before the switch changed still shows the
    // earlier table.
    return pretendOld ? none : found;
}

void PretendOldKernel32(bool old) {
    pretendOld = old;
}
