#pragma once
// The switches of setup.exe, read from its raw command line. No windows.h.
#include "vcl/System.h"

struct SetupOptions {
    bool silent = false;     // /S: no window, no box; the exit code tells
    bool log = false;        // /LOG[=path]
    String logPath;          // "" with /LOG alone: the default place
    bool activate = false;   // /ACTIVATE: make the saver the current one
    bool uninstall = false;  // /UNINSTALL: run as the uninstaller
    String badSwitch;        // the first argument not understood, as given
};

// The switches accepted, for messages.
extern const char kAcceptedSwitches[];

// Reads the whole command line as the system hands it over (program name
// first, quoted or not). Switches start with "/" or "-" and match in any
// case; "/LOG=path" may be quoted as a whole or after the "=".
SetupOptions ParseCommandLine(const String& commandLine);
