/*
 * Turns an uninstall record into text and back, merges two records, and finds their lines by path.
 * ParseRecord splits the text into lines, takes the version from the first, has parseFile and
 * parseFolder read the path lines, and keeps one line for each path. Lines whose data can't be
 * used stay in the parsed record as Refused, so that a caller can report them; FormatRecord and
 * RecordIndex leave them out. Look-ups go through PathMap, whose keys are lower case: PutPath and
 * HasPath see to that, and a direct find must lower-case the path itself.
 */
#include "setup/UninstallRecord.h"
#include <algorithm>
#include "setup/SetupNames.h"

const char kRecordFirstLine[] = "Saver kit uninstall record 2";
const char kRecordFirstLineV1[] = "Saver kit uninstall record 1";

static const char kName[] = "name=", kKey[] = "key=", kSaver[] = "saver=", kFile[] = "file=", kFolder[] = "folder=";

static String flags(bool made, bool counted) {
    return String(made ? "m" : "") + (counted ? "s" : "");
}

// Fills the digits from the right, four bits at a time, and keeps leading zeros: 31 gives
// "0000001f". readCrc accepts exactly eight digits, so the width must not change.
static String hex8(uint32_t value) {
    static const char digits[] = "0123456789abcdef";
    String out(8, '0');
    for (int i = 7; i >= 0; --i, value >>= 4) out[i] = digits[value & 15];
    return out;
}

static String fileLine(const RecordFile& f) {
    if (f.kind == LineKind::Plain) return kFile + f.path + "\r\n";
    return kFile + f.path + "|" + std::to_string(f.size) + "|" + hex8(f.crc) + "|" + flags(f.made, f.counted) + "\r\n";
}

static String folderLine(const RecordFolder& d) {
    if (d.kind == LineKind::Plain) return kFolder + d.path + "\r\n";
    return kFolder + d.path + "|" + flags(d.made, d.counted) + "\r\n";
}

// The version picks the first line, but each line's own kind picks its form: a Plain line is
// written as a path alone, whatever the version.
String FormatRecord(const UninstallRecord& r) {
    String text = String(r.version == 1 ? kRecordFirstLineV1 : kRecordFirstLine) + "\r\n";
    text += kName + r.name + "\r\n";
    text += kKey + r.key + "\r\n";
    text += kSaver + r.saver + "\r\n";
    for (const RecordFile& f : r.files)
        if (f.kind != LineKind::Refused) text += fileLine(f);
    for (const RecordFolder& d : r.folders)
        if (d.kind != LineKind::Refused) text += folderLine(d);
    return text;
}

// Either character ends a line and empty lines are dropped, so "\r\n" gives one break, and text
// with "\n" alone reads the same.
static std::vector<String> lines(const String& text) {
    std::vector<String> out;
    String line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) out.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

static bool startsWith(const String& s, const char* head, String& rest) {
    String h(head);
    if (s.compare(0, h.size(), h) != 0) return false;
    rest = s.substr(h.size());
    return true;
}

// Keeps empty fields, so the number of parts shows whether a line is complete:
// "a.scr|10|0000001f|" gives four, the last one empty, which readFlags takes as no flags.
static std::vector<String> fields(const String& value) {
    std::vector<String> out(1);
    for (char c : value) {
        if (c == '|')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

static bool readFlags(const String& text, bool& made, bool& counted) {
    if (text.find_first_not_of("ms") != String::npos) return false;
    made = text.find('m') != String::npos;
    counted = text.find('s') != String::npos;
    return true;
}

static bool readSize(const String& text, unsigned long long& size) {
    // Only digits pass, so no sign or space gets in. Nineteen digits can't overflow 64 bits:
    // 9999999999999999999 is below the limit of about 1.8 * 10^19, while a number of twenty digits
    // may be above it.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != String::npos) return false;
    size = 0;
    for (char c : text) size = size * 10 + static_cast<unsigned>(c - '0');
    return true;
}

static bool readCrc(const String& text, uint32_t& crc) {
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != String::npos) return false;
    crc = 0;
    for (char c : text) {
        // Setting bit 0x20 makes a letter lower case, so 'F' and 'f' both give 15. In ASCII the
        // digits come before the letters, which is what the first test relies on.
        const unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        crc = crc << 4 | digit;
    }
    return true;
}

static RecordFile parseFile(const String& value, int version) {
    RecordFile f;
    if (version == 1) {
        f.path = value;
        f.made = true;  // version 1 named only the files it made
        return f;
    }
    std::vector<String> parts = fields(value);
    f.path = parts[0];
    // The checks stop at the first that fails, so a refused line may hold a size and no CRC-32.
    // Only its path is of use then, for the message.
    f.kind = parts.size() == 4 && readSize(parts[1], f.size) && readCrc(parts[2], f.crc) &&
                     readFlags(parts[3], f.made, f.counted)
                 ? LineKind::Checked
                 : LineKind::Refused;
    return f;
}

static RecordFolder parseFolder(const String& value, int version) {
    RecordFolder d;
    if (version == 1) {
        d.path = value;
        d.made = true;  // version 1 named only the folders it made
        return d;
    }
    std::vector<String> parts = fields(value);
    d.path = parts[0];
    d.kind = parts.size() == 2 && readFlags(parts[1], d.made, d.counted) ? LineKind::Checked : LineKind::Refused;
    return d;
}

// Lines of `more` whose path `list` has already (any case) replace that
// line in place; the others are appended. A map of keys, not a search per
// path: a record can list thousands of files.
static void mergeLines(std::vector<RecordLine>& list, const std::vector<RecordLine>& more) {
    PathMap at;
    for (size_t i = 0; i < list.size(); ++i) PutPath(at, list[i].path, i);
    for (const RecordLine& line : more) {
        auto found = at.find(LowerCase(line.path));
        if (found != at.end()) {
            list[found->second] = line;
        } else {
            // The index is taken before the line is appended, when the list's size is the place it
            // will get. Entering it also lets a later line of `more` with the same path replace
            // this one.
            PutPath(at, line.path, list.size());
            list.push_back(line);
        }
    }
}

// The first line of a path counts; a later one of the same path is dropped.
static void appendFirst(std::vector<RecordLine>& list, const std::vector<RecordLine>& more) {
    PathMap seen;
    for (const RecordLine& line : more)
        if (PutPath(seen, line.path)) list.push_back(line);
}

// Resets `r` first, so a failed parse leaves an empty record and not the old one. When name, key
// or saver is repeated, the last value wins. For a path the first line wins, even if it is refused
// and a later one is good.
bool ParseRecord(const String& text, UninstallRecord& r) {
    r = UninstallRecord();
    std::vector<String> all = lines(text);
    if (all.empty()) return false;
    if (all[0] == kRecordFirstLine)
        r.version = 2;
    else if (all[0] == kRecordFirstLineV1)
        r.version = 1;
    else
        return false;
    std::vector<RecordFile> files;
    std::vector<RecordFolder> folders;
    for (size_t i = 1; i < all.size(); ++i) {
        String value;
        if (startsWith(all[i], kName, value))
            r.name = value;
        else if (startsWith(all[i], kKey, value))
            r.key = value;
        else if (startsWith(all[i], kSaver, value))
            r.saver = value;
        else if (startsWith(all[i], kFile, value))
            files.push_back(parseFile(value, r.version));
        else if (startsWith(all[i], kFolder, value))
            folders.push_back(parseFolder(value, r.version));
    }
    appendFirst(r.files, files);
    appendFirst(r.folders, folders);
    return true;
}

static void dropRefused(std::vector<RecordLine>& lines) {
    std::vector<RecordLine> kept;
    for (const RecordLine& line : lines)
        if (line.kind != LineKind::Refused) kept.push_back(line);
    lines.swap(kept);
}

void MergeRecord(UninstallRecord& into, const UninstallRecord& newer) {
    into.version = newer.version;
    into.name = newer.name;
    into.key = newer.key;
    into.saver = newer.saver;
    // The refused lines must go before the merge, since mergeLines notes positions in the list and
    // dropping lines later would shift them.
    dropRefused(into.files);
    dropRefused(into.folders);
    mergeLines(into.files, newer.files);
    mergeLines(into.folders, newer.folders);
}

bool PutPath(PathMap& map, const String& path, unsigned long long value) {
    return map.emplace(LowerCase(path), value).second;
}

bool HasPath(const PathMap& map, const String& path) {
    return map.count(LowerCase(path)) != 0;
}

// Keeps a reference to the record and positions in its lists, so the record must outlive the
// index. File and Folder return pointers into those lists, or null for a path not found.
RecordIndex::RecordIndex(const UninstallRecord& r) : record_(r) {
    for (size_t i = 0; i < r.files.size(); ++i)
        if (r.files[i].kind != LineKind::Refused) PutPath(files_, r.files[i].path, i);
    for (size_t i = 0; i < r.folders.size(); ++i)
        if (r.folders[i].kind != LineKind::Refused) PutPath(folders_, r.folders[i].path, i);
}

const RecordFile* RecordIndex::File(const String& path) const {
    auto at = files_.find(LowerCase(path));
    return at == files_.end() ? nullptr : &record_.files[at->second];
}

const RecordFolder* RecordIndex::Folder(const String& path) const {
    auto at = folders_.find(LowerCase(path));
    return at == folders_.end() ? nullptr : &record_.folders[at->second];
}

static size_t depth(const String& path) {
    return std::count_if(path.begin(), path.end(), [](char c) { return c == '\\' || c == '/'; });
}

// Level by level, each from the last made to the first (no sort: that
// alone would weigh 1.5 KiB in a program that travels on floppies).
std::vector<RecordFolder> FoldersDeepestFirst(const std::vector<RecordFolder>& folders) {
    size_t deepest = 0;
    for (const RecordFolder& f : folders) deepest = std::max(deepest, depth(f.path));
    std::vector<RecordFolder> out;
    // The test comes before the decrement, so level 0 is still visited and the unsigned counter
    // stops there. With "a", "a\b" and "c" made in that order, level 1 gives "a\b", then level 0
    // gives "c" and "a".
    for (size_t level = deepest + 1; level-- > 0;)
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            if (depth(it->path) == level) out.push_back(*it);
    return out;
}
