/*
 * Remembers what one install puts on disk and turns it into uninstall record lines. Files and
 * folders are kept in order of arrival, and a path map beside each list prevents double entries,
 * so list and map must change together. At the end, Lines weighs these rows against an earlier
 * record to tell what the saver made.
 */
#include "setup/InstallLedger.h"
#include "setup/SetupNames.h"

void InstallLedger::FileWritten(const String& rel, bool existedBefore, unsigned long long size, uint32_t crc) {
    auto at = fileAt_.find(LowerCase(rel));
    // A second write updates size and CRC only. By then the file is there because of this run, so
    // a new existedBefore of true would hide that.
    if (at != fileAt_.end()) {
        files_[at->second].size = size;
        files_[at->second].crc = crc;
        return;
    }
    PutPath(fileAt_, rel, files_.size());
    files_.push_back({rel, existedBefore, size, crc});
}

void InstallLedger::FileMoved(const String& fromRel, const String& toRel, bool toExisted) {
    auto at = fileAt_.find(LowerCase(fromRel));
    if (at == fileAt_.end()) return;
    File moved = files_[at->second];
    files_.erase(files_.begin() + at->second);
    fileAt_.clear();
    // Erasing moves later rows down by one, so the stored indexes are rebuilt before FileWritten
    // uses them.
    for (size_t i = 0; i < files_.size(); ++i) PutPath(fileAt_, files_[i].rel, i);
    moved.rel = toRel;
    moved.existed = toExisted;
    FileWritten(moved.rel, moved.existed, moved.size, moved.crc);
}

void InstallLedger::Folder(const String& rel, bool madeNow) {
    if (!PutPath(folderAt_, rel, folders_.size())) return;
    folders_.push_back({rel, madeNow});
}

std::vector<String> InstallLedger::MadeFolders() const {
    std::vector<RecordFolder> made;
    for (const Dir& d : folders_)
        if (d.made) made.push_back({d.rel});
    std::vector<String> out;
    for (const RecordFolder& d : FoldersDeepestFirst(made)) out.push_back(d.path);
    return out;
}

std::vector<String> InstallLedger::Files() const {
    std::vector<String> out;
    for (const File& f : files_) out.push_back(f.rel);
    return out;
}

UninstallRecord InstallLedger::Lines(const UninstallRecord& earlier) const {
    UninstallRecord r;
    const RecordIndex index(earlier);
    for (const File& f : files_) {
        RecordFile line;
        line.path = f.rel;
        line.kind = LineKind::Checked;
        line.size = f.size;
        line.crc = f.crc;
        const RecordFile* before = index.File(f.rel);
        // A file the first install made and the second overwrote has existed = true, but stays
        // made through its earlier line.
        line.made = (before && before->made) || !f.existed;
        r.files.push_back(line);
    }
    for (const Dir& d : folders_) {
        RecordFolder line;
        line.path = d.rel;
        line.kind = LineKind::Checked;
        const RecordFolder* before = index.Folder(d.rel);
        line.made = d.made || (before && before->made);
        r.folders.push_back(line);
    }
    return r;
}
