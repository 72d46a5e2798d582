#pragma once
// A call into the unzip library, guarded so that neither a fault inside the
// library nor an exception from one of our event handlers can unwind through
// the library's frames or take the program down.
#include <cstdint>

#include "UnzRecords.h"

enum class UnzCallOutcome {
    Returned,       // the library returned normally
    Faulted,        // a fault (access violation and the like) during the call
    HandlerFailed,  // an event handler threw; the library was told to stop
};

// Calls exec(params). A fault on this thread while it runs jumps back here
// (the library's frames are abandoned: nothing more of it runs).
int32_t CallUnzGuarded(UnzDllExecFunc exec, void* params, UnzCallOutcome& outcome);

// For the callback: marks the innermost guarded call as failed. False when
// no guarded call is running on this thread.
bool FailGuardedUnzCall();
// True when the innermost guarded call has been marked failed.
bool GuardedUnzCallFailed();
