#pragma once
// What one install wrote and made, in the order it did, to become the lines
// of the uninstall record. No windows.h.
#include <vector>
#include "setup/UninstallRecord.h"

class InstallLedger {
public:
    // A file the install wrote. Written twice in one run (two archives, or an
    // entry twice), it keeps what the first write found: whether it existed.
    void FileWritten(const String& rel, bool existedBefore, unsigned long long size, uint32_t crc);
    // The NT renaming moved a written file onto `toRel`.
    void FileMoved(const String& fromRel, const String& toRel, bool toExisted);
    // A folder on the way to a directory line's target: made now, or found.
    void Folder(const String& rel, bool madeNow);
    bool AnyFileWritten() const { return !files_.empty(); }
    bool HasFile(const String& rel) const { return HasPath(fileAt_, rel); }
    // The folders this run made, deepest first.
    std::vector<String> MadeFolders() const;
    // Paths of the files written, relative to the Windows directory.
    std::vector<String> Files() const;

    // The record lines of this run, each marked made when this run or an
    // earlier install of the saver (`earlier`) created it. Counts are not
    // set here. Folders found that no earlier install recorded are listed
    // unmade: they stay only if a shared count makes them ours.
    UninstallRecord Lines(const UninstallRecord& earlier) const;

private:
    struct File {
        String rel;
        bool existed;
        unsigned long long size;
        uint32_t crc;
    };
    struct Dir {
        String rel;
        bool made;
    };
    std::vector<File> files_;
    std::vector<Dir> folders_;
    PathMap fileAt_, folderAt_;  // path -> index
};
