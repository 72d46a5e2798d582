#pragma once
// File calls newer than Windows 95 and NT 4.0, found at run time, with
// fallbacks that behave the same on the older systems.
#include <windows.h>
#include <string>

namespace unz {

struct NewerApi {
    using MoveFileExFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);
    using GetFileAttributesExFn = BOOL(WINAPI*)(LPCSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
    MoveFileExFn moveFileEx = nullptr;
    GetFileAttributesExFn getFileAttributesEx = nullptr;

    // What kernel32 offers; nothing when built with UNZDLL_OLDEST_API, the
    // build the tests use to run every fallback.
    static const NewerApi& get();
};

// Attributes, times and size of a file or folder; false as
// GetFileAttributesExA fails. Names with wildcards are refused.
bool fileAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data);

// Whether the system saves the SSE registers: every 64-bit Windows, and
// 32-bit ones that say so (not Windows 95 or NT 4.0).
bool systemSavesVectors();

// A name for a file of ours beside the ones we write: "~unz<process>_<n>"
// and the ending, new with every call in this process.
std::string sideFileName(const char* ending);

// Renames from to to; an existing file at to is replaced only when asked,
// and only by a rename that leaves the old file in place should it fail.
// False with the system's error code, as MoveFileExA.
bool moveFile(const std::string& from, const std::string& to, bool replace);

}  // namespace unz
