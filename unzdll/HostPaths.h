#pragma once
// The library's file calls on names in the host's encoding: UTF-8 on the NT
// family, whose wide calls take every name; the ANSI code page on Windows
// 95, 98 and Me, where the wide calls are stubs.
#include <windows.h>
#include <string>
#include "unzdll/CentralDir.h"

namespace unz {

// The name conversions that go with these calls.
const Charsets* hostCharsets();

std::string currentFolder();                                    // ending in "\"
HANDLE createFile(const std::string& path, DWORD disposition);  // for writing, not shared
bool createFolder(const std::string& path);
bool removeFolder(const std::string& path);
bool deleteFile(const std::string& path);
DWORD attributesOf(const std::string& path);
bool attributesEx(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data);
bool moveTo(const std::string& from, const std::string& to, bool replace);

}  // namespace unz
