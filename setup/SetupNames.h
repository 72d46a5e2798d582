#pragma once
// Reading the setup list's lines, and the checks that keep every file the
// install writes or renames inside the Windows directory. No windows.h.
#include <vector>
#include "vcl/System.h"

// A-Z made a-z; names are compared without regard to case this way.
String LowerCase(String text);

// The line from character `skip` + 1 on; "" when the line is that short.
String LineTail(const String& line, size_t skip);

// A directory line names a folder below the Windows directory or that
// directory itself: no drive or stream colon, no leading separator, no step
// that climbs ("..", ". .", "..."). "", ".", " " and "a\." pass.
bool IsFolderBelow(const String& line);

// Each level of a directory line that is below the Windows directory, from
// the outermost, as Windows reads the steps (trailing dots and blanks
// dropped): "a\b" gives "a", "a\b"; "a\.\b " gives "a", "a\b"; "." none.
std::vector<String> FolderLevels(const String& line);

// A base name of files in one folder, as Windows keeps it: none of the
// characters Windows forbids in file names (" < > | ? * : / \ and the
// control characters), no trailing dot or blank (Windows would drop them, so the
// file would not have the name). An empty name passes; callers decide what
// empty means.
bool IsBareName(const String& name);

// A path of a file or folder strictly below the Windows directory, every step
// a real name: what an uninstall record may name. Not "", ".", "a\..", "C:x".
bool IsPathStrictlyBelow(const String& path);

// The file an archive entry gives when folder names are not kept: the part
// after its last separator; "" for a folder entry ("a\", "a/").
String EntryLeaf(const String& entryName);
