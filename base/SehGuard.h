#pragma once
// A call into foreign code under a frame-based exception handler of our own.
// Any exception that escapes the callee, of any code, ends the call: the
// callee's frames are unwound (their unwind handlers run; code built with
// GCC has none for these exceptions, so such a callee must release what it
// holds itself) and the caller learns the code. Exceptions the callee
// handles itself never reach it, with one exception: a stack overflow that
// leaves less than 64 KiB below the faulting stack pointer (runaway
// recursion, not a probe like alloca's with room to spare) is taken ahead
// of the callee's own handlers where vectored handlers exist (XP on),
// because some systems (Wine) end the process when they dispatch it further
// with no stack left; the callee's frames then stay as they are, unwound by
// nobody. Frame-based handlers exist on every Win32 system, so the rest
// needs nothing newer than Windows 95 / NT 4.0.
#include <cstdint>

// The callee: one pointer argument, callee-cleaned (the unzip library's exported entry).
using GuardedFunc = int32_t(__stdcall*)(void* arg);

struct GuardedCallResult {
    bool returned = false;  // the callee returned normally
    int32_t value = 0;      // its result when it returned
    uint32_t code = 0;      // the escaping exception's code otherwise
};

GuardedCallResult CallWithFrameHandler(GuardedFunc fn, void* arg);

// After a stack overflow was caught: puts a guard page back at the bottom of
// this thread's stack, so that the next overflow is caught again instead of
// ending the process. False when there was no room for one.
bool RestoreStackGuard();
