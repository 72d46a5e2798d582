#include "unzdll/HostPaths.h"
#include "base/LateCalls.h"
#include "unzdll/NewerApi.h"
#include <algorithm>
#include <vector>

namespace unz {
namespace {

bool wideCalls() {
    static const bool nt = IsWindowsNT();
    return nt;
}

// Text of n UTF-16 units in a code page.
std::string fromWide(const wchar_t* w, int n, UINT codePage) {
    std::string s(static_cast<size_t>(n) * 3, '\0');
    s.resize(n ? WideCharToMultiByte(codePage, 0, w, n, &s[0], n * 3, nullptr, nullptr) : 0);
    return s;
}

// A name for the wide calls. Without the "\\?\" form, which no other part
// of the library takes, the system's names end at MAX_PATH, as the A calls'
// do (Wine alone would take more); a longer one is left empty, which fails
// every call.
struct Wide {
    wchar_t text[MAX_PATH];
    explicit Wide(const std::string& utf8) {
        const int n = utf8.size() < MAX_PATH * 3
                          ? MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text, MAX_PATH)
                          : 0;
        text[n > 0 && n < MAX_PATH ? n : 0] = L'\0';
    }
};

std::string listedName(const uint16_t* name, size_t n) {
    return fromWide(reinterpret_cast<const wchar_t*>(name), static_cast<int>(n), CP_ACP);
}

// Only a name that comes back unchanged is held by the code page.
bool ansiPathOnly(const uint16_t* name, size_t n, std::string& path) {
    path = listedName(name, n);
    std::vector<wchar_t> back(n + 1);
    const int got = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), back.data(),
                                        static_cast<int>(back.size()));
    return static_cast<size_t>(got) == n && std::equal(name, name + n, back.begin());
}

std::string utf8OfAnsi(const std::string& name) {
    std::vector<wchar_t> w(name.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), w.data(),
                                      static_cast<int>(w.size()));
    return fromWide(w.data(), n > 0 ? n : 0, CP_UTF8);
}

struct OemTable {
    uint8_t map[256];
    OemTable() {
        for (int i = 0; i < 256; ++i) {
            char in = static_cast<char>(i), out = in;
            if (i >= 0x80) OemToCharBuffA(&in, &out, 1);
            map[i] = static_cast<uint8_t>(out);
        }
    }
};

}  // namespace

const Charsets* hostCharsets() {
    static const OemTable oem;
    static const Charsets nt{oem.map, listedName, nullptr, utf8OfAnsi};
    static const Charsets ansi{oem.map, listedName, ansiPathOnly, nullptr};
    return wideCalls() ? &nt : &ansi;
}

std::string currentFolder() {
    std::string folder;
    if (wideCalls()) {
        wchar_t buf[MAX_PATH];
        const DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
        if (n > 0 && n < MAX_PATH) folder = fromWide(buf, static_cast<int>(n), CP_UTF8);
    } else {
        char buf[MAX_PATH + 1];
        const DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
        if (n > 0 && n < sizeof buf) folder.assign(buf, n);
    }
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

HANDLE createFile(const std::string& path, DWORD disposition) {
    return wideCalls()
               ? CreateFileW(Wide(path).text, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
               : CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool createFolder(const std::string& path) {
    return wideCalls() ? CreateDirectoryW(Wide(path).text, nullptr) : CreateDirectoryA(path.c_str(), nullptr);
}

bool removeFolder(const std::string& path) {
    return wideCalls() ? RemoveDirectoryW(Wide(path).text) : RemoveDirectoryA(path.c_str());
}

bool deleteFile(const std::string& path) {
    return wideCalls() ? DeleteFileW(Wide(path).text) : DeleteFileA(path.c_str());
}

DWORD attributesOf(const std::string& path) {
    return wideCalls() ? GetFileAttributesW(Wide(path).text) : GetFileAttributesA(path.c_str());
}

// GetFileAttributesExW came with NT 4.0, MoveFileExW with the first NT:
// looked up all the same, as Windows 95 lacks them.
bool attributesEx(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    const auto ex = late::GetFileAttributesExW();
    if (!wideCalls() || !ex) return fileAttributes(path, data);
    if (path.find_first_of("*?") != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return ex(Wide(path).text, GetFileExInfoStandard, &data) != 0;
}

bool moveTo(const std::string& from, const std::string& to, bool replace) {
    const auto ex = late::MoveFileExW();
    if (!wideCalls() || !ex) return moveFile(from, to, replace);
    return ex(Wide(from).text, Wide(to).text, replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

}  // namespace unz
