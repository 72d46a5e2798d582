/*
 * Derives the companion's base path, starts programs and polls them, without ever waiting for one
 * to end.
 */
#include "launcher/Companion.h"

String BasePath(const String& exeName) {
    // The size check comes first because size() - 4 is unsigned and would wrap for a shorter name.
    return exeName.size() < 4 ? String() : exeName.substr(0, exeName.size() - 4);
}

bool StartProgram(const String& path, StartedProgram* started) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    char commandLine[1] = "";
    if (!CreateProcessA(path.c_str(), commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    // Owned at once, so without `started` the handle closes on return while the program runs on.
    KernelHandle process(pi.hProcess);
    if (started) {
        started->process = std::move(process);
        started->id = pi.dwProcessId;
    }
    return true;
}

bool CompanionEnded(HANDLE process) {
    if (!process) return true;
    DWORD wait = WaitForSingleObject(process, 0);
    if (wait == WAIT_OBJECT_0) return true;
    if (wait == WAIT_TIMEOUT) return false;
    // No wait right on this handle: fall back on the exit code.
    DWORD code = 0;
    return !GetExitCodeProcess(process, &code) || code != STILL_ACTIVE;
}
