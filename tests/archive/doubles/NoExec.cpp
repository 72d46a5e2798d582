// A stand-in UNZDLL.DLL without UnzDllExec. It remembers the error mode it
// was loaded under.
#include <windows.h>
#include <cstdint>

static UINT errorModeAtLoad = 0xFFFFFFFF;

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) errorModeAtLoad = GetErrorMode();
    return TRUE;
}

extern "C" int32_t __stdcall GetUnzDllVersion() {
    return 901;
}
extern "C" uint32_t __stdcall ErrorModeAtLoad() {
    return errorModeAtLoad;
}
