#pragma once
// Reading the setup list's lines, and the checks that keep every file the
// install writes or renames inside the Windows directory. No windows.h.
#include <vector>
#include "System.h"

// The line from character `skip` + 1 on; "" when the line is that short.
String LineTail(const String& line, size_t skip);

// A directory line names a folder below the Windows directory: no drive or
// stream colon, no leading separator, no step made of dots alone ("..").
// The empty line (the Windows directory itself) passes.
bool IsFolderBelow(const String& line);

// Each level of a directory line that is below the Windows directory, from
// the outermost: "a\b" gives "a", "a\b". Empty steps ("a\\b") are skipped.
std::vector<String> FolderLevels(const String& line);

// A base name of files in one folder: no separator, no colon, not made of
// dots alone. An empty name passes; callers decide what empty means.
bool IsBareName(const String& name);
