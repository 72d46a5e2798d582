#pragma once
// What the library does where older Windows (95, NT 4.0) lacks a newer file
// call: a fallback that behaves the same. The calls are entries of
// base/LateCalls.h; its switch takes every fallback below.
#include <windows.h>
#include <string>
#include "base/Files.h"

namespace unz {

// Attributes, times and size of a file or folder; false as
// GetFileAttributesExA fails. Names with wildcards are refused.
bool fileAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data);

// Whether the system saves the SSE registers: every 64-bit Windows, and
// 32-bit ones that say so (not Windows 95 or NT 4.0).
bool systemSavesVectors();

// SideFileName under the library's own name.
inline std::string sideFileName(const char* ending) {
    return SideFileName(ending);
}

// Renames from to to; an existing file at to is replaced only when asked
// (MoveFileReplacing). False with the system's error code, as MoveFileExA.
bool moveFile(const std::string& from, const std::string& to, bool replace);

}  // namespace unz
