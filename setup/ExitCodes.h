#pragma once
// Exit codes of setup.exe, the same with and without /S.
enum SetupExitCode {
    ExitComplete = 0,     // installed (or removed) completely
    ExitListMissing = 1,  // setup.lst (the uninstall record) missing or unreadable
    ExitNoLibrary = 2,    // UNZDLL.DLL missing or unusable
    ExitSomeFailed = 3,   // some files not installed (removed)
    ExitUserQuit = 4,     // the user quit before installing (said No)
    ExitBadCommandLine = 5,
};
