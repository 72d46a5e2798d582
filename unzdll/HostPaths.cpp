#include "unzdll/HostPaths.h"
#include "base/SystemProc.h"
#include "unzdll/NewerApi.h"

namespace unz {
namespace {

bool wideCalls() {
    static const bool nt = (GetVersion() & 0x80000000) == 0;
    return nt;
}

std::wstring toWide(const std::string& s, UINT codePage) {
    std::wstring w(s.size(), L'\0');
    const int n = s.empty() ? 0
                            : MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), &w[0],
                                                  static_cast<int>(w.size()));
    w.resize(n > 0 ? n : 0);
    return w;
}

std::string fromWide(const wchar_t* w, size_t n, UINT codePage) {
    std::string s(n * 4, '\0');
    const int got = n == 0 ? 0
                           : WideCharToMultiByte(codePage, 0, w, static_cast<int>(n), &s[0], static_cast<int>(s.size()),
                                                 nullptr, nullptr);
    s.resize(got > 0 ? got : 0);
    return s;
}

// Without the "\\?\" form, which no other part of the library takes, the
// system's names end at MAX_PATH, as the A calls' do; Wine alone would take
// more. An empty name fails every call.
std::wstring wide(const std::string& utf8) {
    std::wstring w = toWide(utf8, CP_UTF8);
    if (w.size() < MAX_PATH) return w;
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::wstring();
}

const wchar_t* chars(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

std::string listedName(const std::u16string& name) {
    return fromWide(chars(name), name.size(), CP_ACP);
}

bool utf8Path(const std::u16string& name, std::string& path) {
    path = fromWide(chars(name), name.size(), CP_UTF8);
    return true;
}

// Only a name that comes back unchanged is held by the code page.
bool ansiPathOnly(const std::u16string& name, std::string& path) {
    path = listedName(name);
    return toWide(path, CP_ACP) == std::wstring(chars(name), name.size());
}

std::string utf8OfAnsi(const std::string& name) {
    const std::wstring w = toWide(name, CP_ACP);
    return fromWide(w.data(), w.size(), CP_UTF8);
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
    static const Charsets nt{oem.map, listedName, utf8Path, utf8OfAnsi};
    static const Charsets ansi{oem.map, listedName, ansiPathOnly, nullptr};
    return wideCalls() ? &nt : &ansi;
}

std::string currentFolder() {
    std::string folder;
    if (wideCalls()) {
        std::wstring buf(GetCurrentDirectoryW(0, nullptr) + 1, L'\0');
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), &buf[0]);
        if (n > 0 && n < buf.size()) folder = fromWide(buf.data(), n, CP_UTF8);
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
               ? CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)
               : CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool createFolder(const std::string& path) {
    return wideCalls() ? CreateDirectoryW(wide(path).c_str(), nullptr) : CreateDirectoryA(path.c_str(), nullptr);
}

bool removeFolder(const std::string& path) {
    return wideCalls() ? RemoveDirectoryW(wide(path).c_str()) : RemoveDirectoryA(path.c_str());
}

bool deleteFile(const std::string& path) {
    return wideCalls() ? DeleteFileW(wide(path).c_str()) : DeleteFileA(path.c_str());
}

DWORD attributesOf(const std::string& path) {
    return wideCalls() ? GetFileAttributesW(wide(path).c_str()) : GetFileAttributesA(path.c_str());
}

// GetFileAttributesExW came with NT 4.0, MoveFileExW with the first NT:
// looked up all the same, as Windows 95 lacks them.
bool attributesEx(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    using Fn = BOOL(WINAPI*)(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
    static const Fn ex = SystemProc<Fn>("kernel32.dll", "GetFileAttributesExW");
    if (!wideCalls() || !ex) return fileAttributes(path, data);
    if (path.find_first_of("*?") != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return ex(wide(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool moveTo(const std::string& from, const std::string& to, bool replace) {
    using Fn = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);
    static const Fn ex = SystemProc<Fn>("kernel32.dll", "MoveFileExW");
    if (!wideCalls() || !ex) return moveFile(from, to, replace);
    return ex(wide(from).c_str(), wide(to).c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0;
}

}  // namespace unz
