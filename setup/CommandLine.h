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

// Whether a text names this program's own file.
using OwnFileTest = bool (*)(const String& name);

// Reads the whole command line as the system hands it over (program name
// first, quoted or not). Switches start with "/" or "-" and match in any
// case; "/LOG=path" may be quoted as a whole or after the "=". An unquoted
// program name may hold blanks (CreateProcess passes the path as given): it
// runs up to the first blank after which `isOwnFile` says the text so far
// names this program, or to the first blank when none does.
SetupOptions ParseCommandLine(const String& commandLine, OwnFileTest isOwnFile = nullptr);
