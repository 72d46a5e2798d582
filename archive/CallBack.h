#pragma once
// A call into the unzip library, guarded so that neither a fault inside the
// library nor an exception from one of our event handlers can unwind through
// the library's frames or take the program down. The callback runs the
// event handlers under a guard of its own: whatever escapes them, C++
// exception or structured one, stops there, and the library is asked to
// stop, so that it ends its work in its own orderly way.
#include <cstdint>

#include "unzdll/include/UnzRecords.h"

enum class UnzCallOutcome {
    Returned,       // the library returned normally
    Faulted,        // an exception of any code escaped the library
    HandlerFailed,  // an event handler threw; the library was told to stop
};

// Calls exec(params). An exception that escapes the library ends the call
// (its frames are left: nothing more of it runs, and what it held is left to
// its own cleanup, which a library built with GCC does not run for a
// structured exception); the ones it handles itself stay its own.
int32_t CallUnzGuarded(UnzDllExecFunc exec, void* params, UnzCallOutcome& outcome);

// For the callback: marks the innermost guarded call as failed. False when
// no guarded call is running on this thread.
bool FailGuardedUnzCall();
// True when the innermost guarded call has been marked failed.
bool GuardedUnzCallFailed();
