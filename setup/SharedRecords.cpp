/*
 * Brings the records of other savers up to date after an install has replaced files they count
 * too. UpdateOtherRecords indexes the shared lines of this install, lists the other records in the
 * Windows directory, and has takeNewData copy size and CRC-32 into each. A record that can't be
 * read, parsed or written is passed over, and the rest still get their turn.
 */
#include "setup/SharedRecords.h"
#include <windows.h>
#include "base/Handles.h"
#include "setup/SetupNames.h"
#include "setup/SetupSystem.h"

static const char kRecordPattern[] = "* Uninstall.lst";

// Counted lines of `record` for the shared files get this install's data.
static bool takeNewData(UninstallRecord& record, const UninstallRecord& lines, const PathMap& written) {
    bool changed = false;
    for (RecordFile& f : record.files) {
        auto at = written.find(LowerCase(f.path));
        // Lines without a count keep their old data, and so do version 1 lines, which have no size
        // or CRC-32 to update.
        if (f.kind != LineKind::Checked || !f.counted || at == written.end()) continue;
        const RecordFile& now = lines.files[at->second];
        if (f.size == now.size && f.crc == now.crc) continue;
        f.size = now.size;
        f.crc = now.crc;
        changed = true;
    }
    return changed;
}

std::vector<String> UpdateOtherRecords(const String& winDir, const String& ownRecord, const UninstallRecord& lines,
                                       const PathMap& shared) {
    std::vector<String> updated;
    if (shared.empty()) return updated;
    PathMap written;  // path -> index in lines.files
    for (size_t i = 0; i < lines.files.size(); ++i)
        if (HasPath(shared, lines.files[i].path)) PutPath(written, lines.files[i].path, i);
    std::vector<String> names;
    WIN32_FIND_DATAA data;
    FindHandle find = StartedFind(FindFirstFileA((winDir + "\\" + kRecordPattern).c_str(), &data));
    if (!find) return updated;
    do {
        if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
            LowerCase(data.cFileName) != LowerCase(ownRecord))
            names.push_back(data.cFileName);
    } while (FindNextFileA(find.get(), &data));
    // The names are gathered before anything is written, because WriteWholeFile puts new files
    // into the very folder the search walks through.
    for (const String& name : names) {
        const String path = winDir + "\\" + name;
        String text;
        UninstallRecord record;
        if (!ReadWholeFile(path, text) || !ParseRecord(text, record) || !takeNewData(record, lines, written)) continue;
        if (WriteWholeFile(path, FormatRecord(record))) updated.push_back(path);
    }
    return updated;
}
