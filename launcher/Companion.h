#pragma once
#include <windows.h>
#include "base/Handles.h"
#include "vcl/System.h"

// A program's own path without its last four characters, removed by count:
// C:\WINDOWS\Ocean.scr gives C:\WINDOWS\Ocean, and Ocean.sc gives Ocea.
String BasePath(const String& exeName);

// A program started by StartProgram; its handles close with the object.
struct StartedProgram {
    KernelHandle process;
    DWORD id = 0;
};

// Starts the program file at `path` without waiting: no PATH search, an empty
// command line, our inheritable handles, environment and current directory,
// no show hint. False when the file is missing or the system refuses it.
bool StartProgram(const String& path, StartedProgram* started = nullptr);

// Whether the process behind `process` has ended. A null handle counts as
// ended, so a companion we could not open is not waited for. Decided by the
// handle's signalled state, so an exit code of 259 (STILL_ACTIVE) also counts.
bool CompanionEnded(HANDLE process);
