#pragma once
// setup.lst and the archive names: the one contract between mksaver, which
// writes a distribution, and setup, which reads it. No windows.h.
#include <vector>
#include "vcl/System.h"

// Both lie in the folder setup is started from.
inline constexpr char kListFileName[] = "setup.lst";
// The saver's own files, unpacked into the Windows directory.
inline constexpr char kMainArchiveName[] = "_data.dat";

// Lines by their index as read, from 0. Each means what its place says.
// Line 1: the saver's name after 5 characters that are skipped unexamined.
inline constexpr int kNameLine = 0;
inline constexpr size_t kNameSkip = 5;
// Line 2: the name the files get on Windows NT, after 7 skipped characters.
inline constexpr int kNTNameLine = 1;
inline constexpr size_t kNTNameSkip = 7;
// Line 3 is free. The directory lines follow it.
inline constexpr int kFirstDirLine = 3;

// Directory lines run up to, not including, this index: the last line is
// never read, so a list with directory lines needs one more line after them.
constexpr int DirLinesEnd(int lineCount) {
    return lineCount - 1;
}

// The archive of a directory line, unpacked into that folder below the
// Windows directory: "_" + the line exactly as it stands + ".dat". Always
// inlined: a copy of its own would cost setup.exe a block of its floppy budget.
[[gnu::always_inline]] inline String DirArchiveName(const String& dirLine) {
    return "_" + dirLine + ".dat";
}

// The list as mksaver writes it, CR LF after every line. Setup ends a line at
// CR, LF or CR LF and the whole text at a NUL, so no name or directory line
// may hold one of them.
String ListText(const String& name, const String& ntName, const std::vector<String>& dirLines);
