// A stand-in for UNZDLL.DLL: both entry points hand over to hooks that the
// test program exports, and it fails when told to.
#include <windows.h>

#include "base/LateCalls.h"
#include "base/SehGuard.h"
#include "tests/archive/doubles/DoubleHooks.h"
#include "tests/support/Faults.h"

namespace {

template <class F>
F Hook(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), name)));
}

// Asks for far more stack than there is, as alloca does: the probe
// touches page after page below a stack pointer that has room to spare.
__attribute__((noinline)) int32_t __stdcall Probe(void*) {
    volatile char* p = static_cast<volatile char*>(__builtin_alloca(256 << 20));
    p[0] = 1;
    return p[0];
}

// The probe under a frame handler of this library alone (no vectored one),
// which takes the overflow and puts the guard page back.
int32_t ProbeStack() {
    PretendOldWindows(true);
    const GuardedCallResult r = CallWithFrameHandler(&Probe, nullptr);
    PretendOldWindows(false);
    if (r.returned || r.code != EXCEPTION_STACK_OVERFLOW) return -1;
    RestoreStackGuard();
    return 7;
}

}  // namespace

extern "C" __declspec(dllexport) int32_t __stdcall GetUnzDllVersion() {
    auto hook = Hook<DoubleVersionHook>("DoubleVersion");
    return hook ? hook() : 0;
}

extern "C" __declspec(dllexport) int32_t __stdcall UnzDllExec(void* params) {
    auto hook = Hook<DoubleExecHook>("DoubleExec");
    int32_t result = hook ? hook(params) : 0;
    if (result == DoubleFault) faults::WriteThroughNull();
    if (result == DoubleRaise) RaiseException(DoubleRaiseCode, 0, 0, nullptr);
    if (result == DoubleProbe) result = ProbeStack();
    if (result == DoubleOverflow) result = faults::OverflowTheStack();
    return result;
}
