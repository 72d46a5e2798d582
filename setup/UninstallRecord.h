#pragma once
// The uninstall record: what installs of one saver created in the Windows
// directory, as plain text with a versioned first line. Paths are relative
// to the Windows directory. No windows.h.
#include <vector>
#include "vcl/System.h"

extern const char kRecordFirstLine[];

struct UninstallRecord {
    String name;                  // shown to the user
    String key;                   // the entry in the list of installed programs
    String saver;                 // the .scr, to clear it as the current saver
    std::vector<String> files;    // in the order they were made
    std::vector<String> folders;  // outermost first
};

String FormatRecord(const UninstallRecord& record);
// False when the text is not a record of this version. Unknown lines are
// ignored; paths are taken as written (check them before use).
bool ParseRecord(const String& text, UninstallRecord& record);
// `into` gets the newer name, key and saver, and every path of `newer` it
// lacks (compared without regard to case), after its own.
void MergeRecord(UninstallRecord& into, const UninstallRecord& newer);
bool HasPath(const std::vector<String>& list, const String& path);
// Adds a path unless the list has it already (any case).
void AddPath(std::vector<String>& list, const String& path);
void RemovePath(std::vector<String>& list, const String& path);
// Folders in the order to remove them: deepest first.
std::vector<String> FoldersDeepestFirst(const std::vector<String>& folders);
