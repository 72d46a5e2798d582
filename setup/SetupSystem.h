#pragma once
// What setup and its uninstaller ask of the system beyond unpacking: file
// moves that replace, the list of installed programs, the current screen
// saver, removal at restart. Calls newer than Windows 95 and NT 4.0 are made
// through GetProcAddress, with a fallback.
#include <windows.h>
#include <map>
#include "base/Handles.h"
#include "base/LateCalls.h"
#include "vcl/System.h"

String WindowsDirectory();

// Renames `from` to `to`, replacing a file there (MoveFileReplacing); an old
// copy that could not be deleted goes at the next restart.
bool MoveReplacing(const String& from, const String& to);
// Writes the file beside its place and moves it in, so a failure leaves the
// old file as it was.
bool WriteWholeFile(const String& path, const String& bytes);
bool ReadWholeFile(const String& path, String& bytes);
// The file's size in bytes; 0 when it can't be read.
unsigned long long FileSizeOf(const String& path);
// The path as Windows keeps it in settings (8.3 form); the path itself when
// there is no short form.
String ShortPath(const String& path);
// The names in one folder, long and short, compared as the file system
// does (without case), with their sizes. Read once: asking for each name
// would have the system read the whole folder again for every name that is
// missing (Wine does), and open the folder for every one.
class FolderNames {
public:
    explicit FolderNames(const String& dir);
    bool Has(const String& name) const;
    void Add(const String& name, unsigned long long size = 0);
    // 0 for a name not in the folder.
    unsigned long long SizeOf(const String& name) const;

private:
    std::map<String, unsigned long long> sizes_;
};

// A file to write a log into, never opened through a link: refused (empty)
// when the name is a reparse point, a file with a second name (hard link),
// or anything but a plain file on disk. With `onlyNew` the file is made by
// this call or not at all; otherwise an existing plain file is emptied, but
// only after it has passed the checks.
KernelHandle OpenLogFile(const String& path, bool onlyNew);

// The running program's own file.
String OwnPath();
// Has the system remove the file at the next restart (a running program
// can't remove its own file).
bool RemoveAtRestart(const String& path);

// The entry under ...\CurrentVersion\Uninstall in HKLM.
struct UninstallEntry {
    String key;
    String displayName;
    String uninstallString;
    String quietUninstallString;
    String installLocation;
    DWORD estimatedSizeKb = 0;
};
bool WriteUninstallEntry(const UninstallEntry& entry);
bool RemoveUninstallEntry(const String& key);

// Makes `scrPath` the current user's screen saver.
bool ActivateScreenSaver(const String& scrPath);
// Clears the current screen saver when it is `scrPath` (long or short form).
void ClearScreenSaverIf(const String& scrPath);
