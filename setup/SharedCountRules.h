#pragma once
// The shared-file counts that Windows installers keep together (SharedDLLs):
// one count per installed copy of a file; the file may go only when the last
// count goes. The same rules serve the folders on the way to our files. No
// windows.h.
#include <cstdint>

// A count as the system has it: absent, or a value (0 reads as absent).
struct SharedCount {
    bool present = false;
    uint32_t value = 0;
};

// What an install writes for a file (or folder) it wrote or uses.
struct InstallCountStep {
    bool write = false;
    uint32_t value = 0;
};
// `ours`: an earlier install of the same saver recorded it, so one count is
// ours already (or the earlier install made it before counts were kept).
// A file that was there with no count belongs to someone who kept none:
// it starts at 2, one for them and one for us, so our uninstall never
// removes it.
InstallCountStep CountForInstall(SharedCount now, bool existedBefore, bool ours);

// What an uninstall does with one count of its own.
enum class CountRelease {
    OthersRemain,  // write the value less one; the file stays
    Last,          // the file may go (when unchanged); then the count goes
    NotOurs,       // no count left and we did not make it: it stays
};
struct UninstallCountStep {
    CountRelease what = CountRelease::NotOurs;
    uint32_t value = 0;  // for OthersRemain
};
// `made`: the install created the file. A count that is gone (another
// program or a cleaner removed it) leaves only what we made to remove.
UninstallCountStep CountForUninstall(SharedCount now, bool made);
