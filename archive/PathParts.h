#pragma once
// Small path helpers shared by listing, joining and the library load.
#include <cstddef>
#include "vcl/System.h"

// "C:" or "\\server\share" of a path; "" when it has neither.
String DrivePart(const String& path);
// Index of the extension's dot, as the class library's ExtractFileExt finds
// it; the name's length when it has no extension.
size_t ExtensionStart(const String& name);
// The full path of name; name itself when the system cannot make one.
String FullPath(const String& name);
