#include "setup/UninstallRecord.h"
#include <algorithm>
#include <set>
#include "setup/SetupNames.h"

const char kRecordFirstLine[] = "Saver kit uninstall record 1";

static const char kName[] = "name=", kKey[] = "key=", kSaver[] = "saver=", kFile[] = "file=", kFolder[] = "folder=";

String FormatRecord(const UninstallRecord& r) {
    String text = String(kRecordFirstLine) + "\r\n";
    text += kName + r.name + "\r\n";
    text += kKey + r.key + "\r\n";
    text += kSaver + r.saver + "\r\n";
    for (const String& f : r.files) text += kFile + f + "\r\n";
    for (const String& d : r.folders) text += kFolder + d + "\r\n";
    return text;
}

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

// Appends the paths of `more` that `list` lacks (any case). A set of keys,
// not a search per path: a record can list thousands of files.
static void appendMissing(std::vector<String>& list, const std::vector<String>& more) {
    std::set<String> keys;
    for (const String& p : list) keys.insert(LowerCase(p));
    for (const String& p : more)
        if (keys.insert(LowerCase(p)).second) list.push_back(p);
}

bool ParseRecord(const String& text, UninstallRecord& r) {
    r = UninstallRecord();
    std::vector<String> all = lines(text), files, folders;
    if (all.empty() || all[0] != kRecordFirstLine) return false;
    for (size_t i = 1; i < all.size(); ++i) {
        String value;
        if (startsWith(all[i], kName, value))
            r.name = value;
        else if (startsWith(all[i], kKey, value))
            r.key = value;
        else if (startsWith(all[i], kSaver, value))
            r.saver = value;
        else if (startsWith(all[i], kFile, value))
            files.push_back(value);
        else if (startsWith(all[i], kFolder, value))
            folders.push_back(value);
    }
    appendMissing(r.files, files);
    appendMissing(r.folders, folders);
    return true;
}

static std::vector<String>::iterator findPath(std::vector<String>& list, const String& path) {
    String wanted = LowerCase(path);
    return std::find_if(list.begin(), list.end(), [&](const String& p) { return LowerCase(p) == wanted; });
}

bool HasPath(const std::vector<String>& list, const String& path) {
    const String wanted = LowerCase(path);
    return std::any_of(list.begin(), list.end(), [&](const String& p) { return LowerCase(p) == wanted; });
}

void AddPath(std::vector<String>& list, const String& path) {
    if (!HasPath(list, path)) list.push_back(path);
}

void RemovePath(std::vector<String>& list, const String& path) {
    auto at = findPath(list, path);
    if (at != list.end()) list.erase(at);
}

void MergeRecord(UninstallRecord& into, const UninstallRecord& newer) {
    into.name = newer.name;
    into.key = newer.key;
    into.saver = newer.saver;
    appendMissing(into.files, newer.files);
    appendMissing(into.folders, newer.folders);
}

static size_t depth(const String& path) {
    return std::count_if(path.begin(), path.end(), [](char c) { return c == '\\' || c == '/'; });
}

// Level by level, each from the last made to the first (no sort: that
// alone would weigh 1.5 KiB in a program that travels on floppies).
std::vector<String> FoldersDeepestFirst(const std::vector<String>& folders) {
    size_t deepest = 0;
    for (const String& f : folders) deepest = std::max(deepest, depth(f));
    std::vector<String> out;
    for (size_t level = deepest + 1; level-- > 0;)
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            if (depth(*it) == level) out.push_back(*it);
    return out;
}
