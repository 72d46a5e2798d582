/*
 * Takes paths apart by their text alone; only the full path is asked of Windows.
 */
#include "archive/PathParts.h"

#include <windows.h>

String DrivePart(const String& path) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.compare(0, 2, "\\\\") == 0) {
        size_t server = path.find('\\', 2);
        if (server == String::npos) return path;
        size_t share = path.find('\\', server + 1);
        return path.substr(0, share);
    }
    return "";
}

size_t ExtensionStart(const String& name) {
    // Separators are searched too, so a folder's dot does not count: in a.b\c the backslash is
    // found last and the length is returned.
    size_t dot = name.find_last_of(".\\:");
    return dot != String::npos && name[dot] == '.' ? dot : name.size();
}

String FullPath(const String& name) {
    char buf[MAX_PATH];
    DWORD n = GetFullPathNameA(name.c_str(), sizeof buf, buf, nullptr);
    return n > 0 && n < sizeof buf ? String(buf, n) : name;
}
