#include "UninstallRecord.h"
#include <algorithm>
#include "SetupNames.h"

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

bool ParseRecord(const String& text, UninstallRecord& r) {
    r = UninstallRecord();
    std::vector<String> all = lines(text);
    if (all.empty() || all[0] != kRecordFirstLine) return false;
    for (size_t i = 1; i < all.size(); ++i) {
        String value;
        if (startsWith(all[i], kName, value)) r.name = value;
        else if (startsWith(all[i], kKey, value)) r.key = value;
        else if (startsWith(all[i], kSaver, value)) r.saver = value;
        else if (startsWith(all[i], kFile, value)) AddPath(r.files, value);
        else if (startsWith(all[i], kFolder, value)) AddPath(r.folders, value);
    }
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
    for (const String& f : newer.files) AddPath(into.files, f);
    for (const String& d : newer.folders) AddPath(into.folders, d);
}

static size_t depth(const String& path) { return std::count_if(path.begin(), path.end(), [](char c) { return c == '\\' || c == '/'; }); }

std::vector<String> FoldersDeepestFirst(const std::vector<String>& folders) {
    std::vector<String> out(folders.rbegin(), folders.rend());
    std::stable_sort(out.begin(), out.end(), [](const String& a, const String& b) { return depth(a) > depth(b); });
    return out;
}
