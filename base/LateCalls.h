#pragma once
// System calls newer than Windows 95 and NT 4.0, each listed here once and
// looked up at run time, never imported, so the programs still load where the
// system lacks them (tests/imports holds the imports to that). An entry is
// looked up at its first use, in the module already loaded; null means "not
// on this system" and every caller has a fallback for it. A program carries
// the names of the entries it uses only.
#include <windows.h>
#include <commctrl.h>
#include <type_traits>

// Module, name, and the oldest Windows of each family that has the call, as
// in tests/imports/winapi-min.tsv: "no" where the family lacks it, "stub"
// where Windows 95/98/Me export it but fail it (it is then not looked up
// there), "?" where that is not known (it is looked up). The type is the one
// the system headers declare.
#define LATE_CALLS(X)                                       \
    X(kernel32, SetDllDirectoryA, "no", "XPSP1")            \
    X(kernel32, AddVectoredExceptionHandler, "no", "XP")    \
    X(kernel32, RemoveVectoredExceptionHandler, "no", "XP") \
    X(kernel32, MoveFileExA, "stub", "3.1")                 \
    X(kernel32, GetFileAttributesExA, "98", "4.0")          \
    X(kernel32, GetFileAttributesExW, "stub", "4.0")        \
    X(kernel32, MoveFileExW, "stub", "3.1")                 \
    X(kernel32, GetDiskFreeSpaceExA, "95OSR2", "4.0")       \
    X(kernel32, GetLongPathNameA, "98", "2000")             \
    X(kernel32, IsProcessorFeaturePresent, "?", "4.0")      \
    X(user32, GetAncestor, "98", "4.0SP4")                  \
    X(comctl32, InitCommonControlsEx, "98", "4.0+IE3")

// Windows NT, 2000 and later, not 95/98/Me.
bool IsWindowsNT();

// Tests: true makes every entry look missing, as on Windows 95 and NT 4.0,
// from the next use on; false brings back what this system has. Each module
// (program or DLL) has its own switch.
void PretendOldWindows(bool old);
bool PretendingOldWindows();

// Tests: every entry looks missing while the object lives.
class AsOldWindows {
public:
    AsOldWindows() : previous_(PretendingOldWindows()) { PretendOldWindows(true); }
    ~AsOldWindows() { PretendOldWindows(previous_); }
    AsOldWindows(const AsOldWindows&) = delete;
    AsOldWindows& operator=(const AsOldWindows&) = delete;

private:
    bool previous_;
};

// The lookup behind each entry: the function `name` of the loaded module
// `module`; null where either is missing, and on Windows 95/98/Me unless
// `on9x`.
FARPROC LateLookup(const char* module, const char* name, bool on9x);

constexpr bool LateSame(const char* a, const char* b) {
    return *a == *b && (*a == 0 || LateSame(a + 1, b + 1));
}
constexpr bool LateOn9x(const char* oldest9x) {
    return !LateSame(oldest9x, "no") && !LateSame(oldest9x, "stub");
}

namespace late {
enum : int {
#define LATE_INDEX(module, name, oldest9x, oldestNt) name##Index,
    LATE_CALLS(LATE_INDEX)
#undef LATE_INDEX
        EntryCount
};
}  // namespace late

// Entry `index` of the table: looked up at its first use, then kept; null
// while the switch is on.
FARPROC LateEntry(int index, const char* module, const char* name, bool on9x);

// late::MoveFileExA() and so on: the entry, or null.
namespace late {
#define LATE_ENTRY(module, name, oldest9x, oldestNt)                                                                  \
    using name##Fn = decltype(&::name);                                                                               \
    inline name##Fn name() {                                                                                          \
        return reinterpret_cast<name##Fn>(reinterpret_cast<void*>(                                                    \
            LateEntry(name##Index, #module ".dll", #name, std::integral_constant<bool, LateOn9x(oldest9x)>::value))); \
    }
LATE_CALLS(LATE_ENTRY)
#undef LATE_ENTRY
}  // namespace late
