// Linked into the tests' build of the library only (UNZDLL_oldest): every
// newer system call looks missing from the library's load on, so the tests
// run each fallback through the library's own exports.
#include "base/LateCalls.h"

namespace {

struct OldWindowsAtLoad {
    OldWindowsAtLoad() { PretendOldWindows(true); }
} oldWindowsAtLoad;

}  // namespace
