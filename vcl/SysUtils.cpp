#include "vcl/SysUtils.h"
#include <windows.h>

// The attributes, not a search: a search opens and reads the folder, which
// costs four calls to the system where this costs none (Wine).
bool FileExists(const String& path) {
    if (path.find_first_of("*?") != String::npos) return false;
    DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const String& path) {
    DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

String IntToStr(long long value) {
    return std::to_string(value);
}

static size_t nameStart(const String& path) {
    size_t p = path.find_last_of("\\/:");
    return p == String::npos ? 0 : p + 1;
}

String ExtractFileName(const String& path) {
    return path.substr(nameStart(path));
}
