#pragma once
// setup.exe started as "<saver> Uninstall.exe /UNINSTALL" from the Windows
// directory: removes what the uninstall record beside it names.
#include "setup/CommandLine.h"
#include "vcl/System.h"

// The uninstaller and its record, named after the installed saver.
String UninstallerName(const String& saverBase);  // "<base> Uninstall.exe"
String RecordName(const String& saverBase);       // "<base> Uninstall.lst"
// The registry key of the saver's entry in the list of installed programs.
String UninstallKey(const String& saverBase);

// Runs the whole uninstall; returns the exit code.
int RunUninstall(const SetupOptions& options);
