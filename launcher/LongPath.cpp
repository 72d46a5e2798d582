#include "launcher/LongPath.h"
#include "vcl/Forms.h"
#include "base/Handles.h"
#include "base/LateCalls.h"

// Length of the part that names the volume: "C:\" or "\\server\share\";
// npos for a relative path, which is not resolved.
static size_t rootLength(const String& path) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
    if (path.compare(0, 2, "\\\\") != 0) return String::npos;
    size_t server = path.find('\\', 2);
    if (server == String::npos || server == 2) return String::npos;
    size_t share = path.find('\\', server + 1);
    return share == String::npos ? path.size() : share + 1;
}

// Only plain names: FindFirstFileA would take wildcards as a pattern and
// "." or ".." as a step, not as the name of the part.
static bool plainPart(const String& part) {
    return !part.empty() && part != "." && part != ".." && part.find_first_of("*?") == String::npos;
}

// The long name of the last part of `path`, or "" when it isn't there.
static String longNameOf(const String& path) {
    WIN32_FIND_DATAA found;
    return FindEntry(path, found) ? String(found.cFileName) : String();
}

static String walkLongPath(const String& path) {
    size_t at = rootLength(path);
    if (at == String::npos) return path;
    String result = path.substr(0, at);
    while (at < path.size()) {
        size_t end = path.find('\\', at);
        if (end == String::npos) end = path.size();
        String part = path.substr(at, end - at);
        if (!plainPart(part)) return path;
        String name = longNameOf(result + part);
        if (name.empty()) return path;
        result += name;
        if (end < path.size()) result += '\\';
        at = end + 1;
    }
    return result;
}

static String systemLongPath(const String& path) {
    const auto getLongPathName = late::GetLongPathNameA();
    String buffer(MAX_PATH, '\0');
    DWORD n = getLongPathName(path.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
    if (n >= buffer.size()) {
        buffer.assign(n, '\0');
        n = getLongPathName(path.c_str(), &buffer[0], static_cast<DWORD>(buffer.size()));
    }
    if (n == 0 || n >= buffer.size()) return path;
    buffer.resize(n);
    return buffer;
}

String LongPathName(const String& path) {
    return late::GetLongPathNameA() ? systemLongPath(path) : walkLongPath(path);
}

String OwnLongPath() {
    return LongPathName(Application->ExeName());
}
