/*
 * Takes files this install wrote off the system's list of deletions at restart. The list is a
 * registry value on NT and wininit.ini otherwise; both ways read it, let `ours` pick the paths to
 * drop, and store what remains. A path is reported as cancelled only after the changed list has
 * been stored.
 */
#include "setup/PendingRemovals.h"
#include <windows.h>
#include "base/Handles.h"
#include "setup/FileFacts.h"
#include "setup/PendingText.h"
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"

static const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
static const char kPendingValue[] = "PendingFileRenameOperations";

struct CloseKey {
    void operator()(HKEY k) const { RegCloseKey(k); }
};
using SessionKey = UniqueHandle<HKEY, CloseKey>;

// The pending paths that name one of ours, in a long or short form.
static PathMap ours(const std::vector<String>& pending, const WroteFile& wrote, std::vector<String>& cancelled) {
    PathMap drop;
    for (const String& path : pending) {
        // The path is tried as it stands, then in its long form, because the list may hold a short
        // name such as C:\PROGRA~1 that `wrote` does not match.
        if (!wrote(path) && !wrote(LongPathOf(path))) continue;
        PutPath(drop, path);
        cancelled.push_back(path);
    }
    return drop;
}

static void cancelOnNt(const WroteFile& wrote, std::vector<String>& cancelled) {
    HKEY raw = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &raw) != ERROR_SUCCESS)
        return;
    SessionKey key(raw);
    DWORD type = 0, size = 0;
    // This first query asks for type and size alone. Size 0 ends here, so list[0] below has a
    // buffer behind it.
    if (RegQueryValueExA(key.get(), kPendingValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size == 0)
        return;
    String list(size, '\0');
    if (RegQueryValueExA(key.get(), kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(&list[0]), &size) !=
        ERROR_SUCCESS)
        return;
    // The second query sets size to the bytes it really read, which can be fewer than first
    // announced.
    list.resize(size);
    std::vector<String> found;
    PathMap drop = ours(PendingDeletes(list), wrote, found);
    String rest;
    if (drop.empty() || !DropPendingDeletes(list, drop, rest)) return;
    // When the last pair is dropped, the value itself is deleted instead of being stored empty.
    LONG r = rest.empty() ? RegDeleteValueA(key.get(), kPendingValue)
                          : RegSetValueExA(key.get(), kPendingValue, 0, REG_MULTI_SZ,
                                           reinterpret_cast<const BYTE*>(rest.data()), static_cast<DWORD>(rest.size()));
    if (r == ERROR_SUCCESS) cancelled.swap(found);
}

static void cancelInWininit(const WroteFile& wrote, std::vector<String>& cancelled) {
    const String path = WindowsDirectory() + "\\wininit.ini";
    String ini, rest;
    if (!ReadWholeFile(path, ini)) return;
    std::vector<String> found;
    PathMap drop = ours(WininitDeletes(ini), wrote, found);
    if (drop.empty() || !DropWininitDeletes(ini, drop, rest)) return;
    if (WriteWholeFile(path, rest)) cancelled.swap(found);
}

std::vector<String> CancelPendingRemovals(const WroteFile& wrote) {
    std::vector<String> cancelled;
    if (IsWindowsNT())
        cancelOnNt(wrote, cancelled);
    else
        cancelInWininit(wrote, cancelled);
    return cancelled;
}
