#pragma once
// The uninstall record: what installs of one saver put into the Windows
// directory, as plain text with a versioned first line. Paths are relative
// to the Windows directory. No windows.h.
//
// Version 2 (written now) gives each file its size, CRC-32 and flags, and
// each folder its flags: "m" made by this saver's install (not there
// before), "s" holds a count in the shared-file counts. Version 1 (older
// installs) gives paths alone; a version 2 line without its data is refused.
#include <cstdint>
#include <map>
#include <vector>
#include "vcl/System.h"

extern const char kRecordFirstLine[];    // version 2
extern const char kRecordFirstLineV1[];  // still read

enum class LineKind {
    Plain,    // a version 1 line: the path alone, taken as today
    Checked,  // with its data (folders: with their flags)
    Refused,  // a version 2 line without usable data
};

// One line of files or folders (a folder has no size and CRC-32).
struct RecordLine {
    String path;
    LineKind kind = LineKind::Plain;
    unsigned long long size = 0;
    uint32_t crc = 0;
    bool made = false;     // the install created it
    bool counted = false;  // the install holds one shared-file count on it
};
using RecordFile = RecordLine;
using RecordFolder = RecordLine;

// Paths compared without regard to case (lower-cased keys), each with a
// number: an index, a size. The one kind of map in the program, so that its
// code is there once (it travels on floppy disks).
using PathMap = std::map<String, unsigned long long>;
// Adds `path` (any case) with `value` unless it is there; true when added.
bool PutPath(PathMap& map, const String& path, unsigned long long value = 0);
bool HasPath(const PathMap& map, const String& path);

struct UninstallRecord {
    int version = 2;
    String name;                        // shown to the user
    String key;                         // the entry in the list of installed programs
    String saver;                       // the .scr, to clear it as the current saver
    std::vector<RecordFile> files;      // in the order they were made
    std::vector<RecordFolder> folders;  // outermost first
};

// Written in the record's version (a version 1 record keeps its form when
// an uninstall leaves part of it behind).
String FormatRecord(const UninstallRecord& record);
// False when the text is not a record of a known version. Unknown lines are
// ignored; paths are taken as written (check them before use).
bool ParseRecord(const String& text, UninstallRecord& record);
// `into` gets the newer name, key and saver; a line of `newer` replaces the
// line of the same path (compared without regard to case) in place, the
// others are appended. Refused lines of `into` are dropped.
void MergeRecord(UninstallRecord& into, const UninstallRecord& newer);

// The lines of a record by path (any case), for many look-ups. Valid while
// the record is unchanged. Refused lines are left out.
class RecordIndex {
public:
    explicit RecordIndex(const UninstallRecord& record);
    const RecordFile* File(const String& path) const;
    const RecordFolder* Folder(const String& path) const;

private:
    const UninstallRecord& record_;
    PathMap files_, folders_;  // path -> index
};

// Folders in the order to remove them: deepest first.
std::vector<RecordFolder> FoldersDeepestFirst(const std::vector<RecordFolder>& folders);
