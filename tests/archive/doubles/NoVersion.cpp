// A stand-in UNZDLL.DLL without GetUnzDllVersion.
#include <cstdint>

extern "C" int32_t __stdcall UnzDllExec(void*) {
    return 42;
}
