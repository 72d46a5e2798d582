// A stand-in for UNZDLL.DLL: both entry points hand over to hooks that the
// test program exports, and it fails when told to.
#include <windows.h>

#include "base/LateCalls.h"
#include "base/SehGuard.h"
#include "tests/archive/doubles/DoubleHooks.h"

namespace {

template <class F>
F Hook(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), name)));
}

// Read from a variable so that the compiler cannot see the null write.
volatile uintptr_t nowhere = 0;

// Each level keeps a page of stack alive until the level below returns,
// which it never does: runaway recursion on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int Recurse(volatile char* above) {
    volatile char page[4096];
    page[0] = above[0];
    return Recurse(page) + page[1];
}
#pragma GCC diagnostic pop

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
    if (result == DoubleFault) *reinterpret_cast<volatile int*>(nowhere) = 1;
    if (result == DoubleRaise) RaiseException(DoubleRaiseCode, 0, 0, nullptr);
    if (result == DoubleProbe) result = ProbeStack();
    if (result == DoubleOverflow) {
        volatile char start = 0;
        result = Recurse(&start);
    }
    return result;
}
