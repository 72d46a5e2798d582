/*
 * Works out from values alone what count an install writes and whether an uninstall may remove the
 * file, leaving the reading and writing to the caller.
 */
#include "setup/SharedCountRules.h"

static bool counted(SharedCount c) {
    return c.present && c.value > 0;
}

InstallCountStep CountForInstall(SharedCount now, bool existedBefore, bool ours) {
    InstallCountStep step;
    if (ours) {
        // Our count is there already, or it was lost: one count, ours.
        if (!counted(now)) step = {true, 1};
        return step;
    }
    // A count at UINT32_MAX stays there: adding one would wrap to 0, which reads as absent.
    if (counted(now))
        step = {true, now.value == UINT32_MAX ? now.value : now.value + 1};
    else
        step = {true, existedBefore ? 2u : 1u};
    return step;
}

UninstallCountStep CountForUninstall(SharedCount now, bool made) {
    UninstallCountStep step;
    if (counted(now) && now.value > 1)
        step = {CountRelease::OthersRemain, now.value - 1};
    else if (counted(now) || made)
        step.what = CountRelease::Last;
    return step;
}
