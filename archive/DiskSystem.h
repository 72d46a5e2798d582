#pragma once
#include <windows.h>
#include <string>

// The drive calls of the disk checks that a test must be able to script:
// Wine caches a drive's label for a whole run, so a disk swap can only be
// played through this seam. The default forwards to Win32.
class DiskSystem {
public:
    virtual ~DiskSystem() = default;
    virtual UINT DriveType(const std::string& root);
    // GetVolumeInformationA; false when no volume can be read.
    virtual bool VolumeLabel(const std::string& root, std::string& label);
    // The disk prompt (MessageBoxA): returns the button, 0 when no box could be shown.
    virtual int Prompt(HWND owner, const std::string& text, const std::string& caption, UINT style);
    // WriteFile to the joined archive; false on failure, written tells how far it got.
    virtual bool Write(HANDLE file, const void* data, DWORD len, DWORD& written);

    static DiskSystem& Real();
};

// Volumes on these drives are numbered files, not disks to insert.
inline bool IsFixedOrRemote(UINT driveType) {
    return driveType == DRIVE_FIXED || driveType == DRIVE_REMOTE;
}
