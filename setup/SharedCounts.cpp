/*
 * Reads, changes and restores the usage counts in the registry, and takes this install's share of
 * them. TakeCounts looks up each line in the earlier record, has takeOne read the count and write
 * what CountForInstall decides, then drops the lines that are not ours. Write and Remove journal
 * the old value before a change, so that Undo can go back. When the key could not be opened, Read
 * reports no count and changes return false.
 */
#include "setup/SharedCounts.h"
#include <algorithm>
#include "setup/SetupNames.h"

static const char kSharedKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

String SharedFolderName(const String& folderPath) {
    return folderPath + "\\";
}

SharedCounts::SharedCounts() {
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_,
                        nullptr) != ERROR_SUCCESS)
        key_ = nullptr;
}

SharedCounts::~SharedCounts() {
    if (key_) RegCloseKey(key_);
}

// Some installers wrote the count as 4 bytes of REG_BINARY.
SharedCount SharedCounts::Read(const String& name) const {
    SharedCount count;
    DWORD type = 0, value = 0, size = sizeof value;
    if (key_ &&
        RegQueryValueExA(key_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        (type == REG_DWORD || type == REG_BINARY) && size == sizeof value)
        count = {true, value};
    last_ = {name, count};
    return count;
}

// Must run before the registry is touched, or the journal would hold the new value. Both callers
// have checked key_ by then, so a non-empty journal means an open key.
void SharedCounts::keep(const String& name) {
    journal_.push_back({name, last_.name == name ? last_.count : Read(name)});
}

bool SharedCounts::Write(const String& name, uint32_t value) {
    if (!key_) return false;
    keep(name);
    DWORD v = value;
    const bool written =
        RegSetValueExA(key_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) == ERROR_SUCCESS;
    // After a failed write last_ is emptied, so the next change asks the registry instead of
    // trusting a guess.
    last_ = written ? Before{name, {true, value}} : Before{};
    return written;
}

bool SharedCounts::Remove(const String& name) {
    if (!key_) return false;
    keep(name);
    LONG r = RegDeleteValueA(key_, name.c_str());
    // A value already absent is as good as removed.
    const bool removed = r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
    last_ = removed ? Before{name, {}} : Before{};
    return removed;
}

// Going backwards matters when a name changed twice: from 1 to 2 to 3 the journal holds 1, then 2,
// and the last one put back is 1. The destructor does not undo, so without this call the changes
// stay.
void SharedCounts::Undo() {
    for (auto it = journal_.rbegin(); it != journal_.rend(); ++it) {
        if (it->count.present) {
            DWORD v = it->count.value;
            RegSetValueExA(key_, it->name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        } else {
            RegDeleteValueA(key_, it->name.c_str());
        }
    }
    journal_.clear();
    last_ = {};
}

// One count for the line; false when it can't be written. `value` is the
// count afterwards.
static bool takeOne(SharedCounts& counts, const String& name, bool existedBefore, bool ours, uint32_t& value) {
    const SharedCount now = counts.Read(name);
    const InstallCountStep step = CountForInstall(now, existedBefore, ours);
    value = step.write ? step.value : now.value;
    return !step.write || counts.Write(name, step.value);
}

PathMap TakeCounts(UninstallRecord& lines, const UninstallRecord& earlier, const String& winDir, SharedCounts& counts) {
    const RecordIndex index(earlier);
    PathMap shared;
    uint32_t value = 0;
    for (RecordFile& f : lines.files) {
        const RecordFile* before = index.File(f.path);
        // A file found there with no count and no earlier line gets 2, so it lands in `shared`
        // although no other record may name it.
        f.counted = takeOne(counts, winDir + "\\" + f.path, !f.made, before != nullptr, value);
        if (f.counted && value > 1) PutPath(shared, f.path);
    }
    // A folder found, with no count and no earlier line of ours, is someone
    // else's: it stays out of the record, and we take no count on it.
    for (RecordFolder& d : lines.folders) {
        const RecordFolder* before = index.Folder(d.path);
        const String name = SharedFolderName(winDir + "\\" + d.path);
        const SharedCount now = counts.Read(name);
        if (!d.made && !before && !(now.present && now.value > 0)) continue;
        d.counted = takeOne(counts, name, !d.made, before != nullptr, value);
    }
    auto notOurs = [](const auto& line) { return !line.made && !line.counted; };
    lines.files.erase(std::remove_if(lines.files.begin(), lines.files.end(), notOurs), lines.files.end());
    lines.folders.erase(std::remove_if(lines.folders.begin(), lines.folders.end(), notOurs), lines.folders.end());
    return shared;
}
