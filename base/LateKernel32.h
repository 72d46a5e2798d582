#pragma once
// Kernel32 functions newer than Windows 95 and NT 4.0, looked up at run time
// so that the programs still load there. A null entry means "not on this
// system"; every caller has a fallback for it.
#include <windows.h>

struct LateKernel32 {
    BOOL(WINAPI* SetDllDirectoryA)(LPCSTR) = nullptr;                                          // XP SP1
    PVOID(WINAPI* AddVectoredExceptionHandler)(ULONG, PVECTORED_EXCEPTION_HANDLER) = nullptr;  // XP
    ULONG(WINAPI* RemoveVectoredExceptionHandler)(PVOID) = nullptr;                            // XP
};

const LateKernel32& Kernel32Late();

// For tests: true makes every entry look missing, as on an old system;
// false goes back to what this system has.
void PretendOldKernel32(bool old);
