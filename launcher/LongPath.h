#pragma once
#include <windows.h>
#include "vcl/System.h"

// The long form of an existing absolute path: Windows may start a screen
// saver by its short name (C:\WINDOWS\RIBB~0GH.SCR), while its companion
// files and its title go by the long one (Ribbons Deluxe). A path that can't
// be resolved comes back as given.
String LongPathName(const String& path);

// The launcher's own path in its long form.
String OwnLongPath();

// GetLongPathNameA when the system has it (Windows 98, 2000 and later), else
// null; the path is then resolved one part at a time with FindFirstFileA, as
// on Windows 95 and NT 4.0. Tests set it to null to take that road.
using GetLongPathNameFunction = DWORD(WINAPI*)(LPCSTR, LPSTR, DWORD);
extern GetLongPathNameFunction GetLongPathNameCall;
