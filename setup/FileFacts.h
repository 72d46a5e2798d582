#pragma once
// What setup and its uninstaller check about a path before they write or
// delete there: links (reparse points, from Windows 2000 on; hard links,
// NT), and whether a file is still what the install put there.
#include <windows.h>
#include "setup/UninstallRecord.h"
#include "vcl/System.h"

// A junction or symbolic link (file or folder), or a reparse point of a
// kind not known to be none. Never one on 95/98/NT 4.0.
bool IsLink(const String& path);
// A file with further names (hard links, NT): writing to it writes them all.
bool HasOtherNames(const String& path);

// The first folder on the way from `base` to `base\relative` (not the last
// step) that is a link; "" when there is none. Answers are kept per folder,
// for the many files of one folder.
class LinkCheck {
public:
    explicit LinkCheck(const String& base) : base_(base) {}
    String OnTheWay(const String& relative);

private:
    String base_;
    PathMap seen_;  // folder -> 1 when it is a link
};

// Size and CRC-32 of a file's bytes. False when it can't be read (missing,
// a folder, held open by a program that lets no one read).
bool FileCheckOf(const String& path, unsigned long long& size, uint32_t& crc);

// The long form of a path of an existing file or folder, as FindFirstFile
// names each step; the path itself when a step is missing or has wildcards.
String LongPathOf(const String& path);
