#pragma once
// The shared-file counts that installers keep in the SharedDLLs key below
// HKLM (Windows 95 and NT alike): a DWORD per full path. Folders are counted
// under their path with a final backslash, so they can't be taken for a file.
#include <windows.h>
#include <vector>
#include "setup/SharedCountRules.h"
#include "setup/UninstallRecord.h"

String SharedFolderName(const String& folderPath);  // "C:\WINDOWS\vendor\"

class SharedCounts {
public:
    SharedCounts();
    ~SharedCounts();
    SharedCounts(const SharedCounts&) = delete;
    SharedCounts& operator=(const SharedCounts&) = delete;

    SharedCount Read(const String& name) const;
    bool Write(const String& name, uint32_t value);
    bool Remove(const String& name);
    // Puts back every value this object changed, newest first.
    void Undo();

private:
    void keep(const String& name);
    HKEY key_ = nullptr;
    struct Before {
        String name;
        SharedCount count;
    };
    std::vector<Before> journal_;
    // The value last read or written: a change right after a read is
    // journalled without asking the registry again (a request per file
    // under Wine).
    mutable Before last_;
};

// Takes one count for each line of this run's `lines` (the ledger's) in the
// Windows directory `winDir`: lines counted get the flag; a line neither made
// by us nor counted (the count can't be written) is dropped, as not ours.
// `earlier` is the saver's record before this install. Returns the files
// that other installs count too (lower case, relative).
PathMap TakeCounts(UninstallRecord& lines, const UninstallRecord& earlier, const String& winDir, SharedCounts& counts);
