#pragma once
#include <windows.h>
#include "vcl/System.h"

// The long form of an existing absolute path: Windows may start a screen
// saver by its short name (C:\WINDOWS\RIBB~0GH.SCR), while its companion
// files and its title go by the long one (Ribbons Deluxe). A path that can't
// be resolved comes back as given. Without GetLongPathNameA (Windows 95, NT
// 4.0) the path is resolved one part at a time with FindFirstFileA.
String LongPathName(const String& path);

// The launcher's own path in its long form.
String OwnLongPath();
