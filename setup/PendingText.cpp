/*
 * Reads and edits the two text forms of the restart list without touching the system. The NT list
 * is split into source and target strings, wininit.ini into lines with their breaks. For each form
 * one function lists the deleted paths and another rebuilds the text without chosen ones, both
 * using the same parser, so a path from the first is found again by the second.
 */
#include "setup/PendingText.h"
#include "setup/SetupNames.h"

static const char kNtPrefix[] = "\\??\\";

static String withoutPrefix(const String& path) {
    const String prefix(kNtPrefix);
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// The strings of the list; false unless they pair up (the list may end with
// the extra NUL of a REG_MULTI_SZ, or without it).
static bool pairs(const String& multiSz, std::vector<String>& strings) {
    strings.clear();
    String s;
    for (char c : multiSz) {
        if (c == '\0') {
            strings.push_back(s);
            s.clear();
        } else {
            s += c;
        }
    }
    if (!s.empty()) return false;
    // One deletion with the extra NUL splits into path, "", "": three strings, so the last is
    // dropped and one pair remains. Without the extra NUL there are two strings and nothing is
    // dropped.
    if (strings.size() % 2 && strings.back().empty()) strings.pop_back();
    return strings.size() % 2 == 0;
}

std::vector<String> PendingDeletes(const String& multiSz) {
    std::vector<String> strings, out;
    if (!pairs(multiSz, strings)) return out;
    for (size_t i = 0; i < strings.size(); i += 2)
        if (strings[i + 1].empty()) out.push_back(withoutPrefix(strings[i]));
    return out;
}

bool DropPendingDeletes(const String& multiSz, const PathMap& paths, String& out) {
    std::vector<String> strings;
    if (!pairs(multiSz, strings)) return false;
    String kept;
    bool dropped = false;
    for (size_t i = 0; i < strings.size(); i += 2) {
        // Only pairs with an empty target are candidates; a pending rename stays even if its
        // source is in `paths`.
        if (strings[i + 1].empty() && HasPath(paths, withoutPrefix(strings[i]))) {
            dropped = true;
            continue;
        }
        kept += strings[i] + '\0' + strings[i + 1] + '\0';
    }
    if (!dropped) return false;
    // The closing NUL is added back after the kept pairs. An empty result tells the caller that no
    // pair is left.
    out = kept.empty() ? kept : kept + '\0';
    return true;
}

static String trimmed(const String& s) {
    size_t from = s.find_first_not_of(" \t"), to = s.find_last_not_of(" \t");
    // A blank string has no first character to keep, so it is caught before `to - from` is
    // computed.
    return from == String::npos ? String() : s.substr(from, to - from + 1);
}

// One line of the file, its break kept apart.
struct IniLine {
    String text, end;
};

static std::vector<IniLine> iniLines(const String& ini) {
    std::vector<IniLine> out;
    size_t at = 0;
    while (at < ini.size()) {
        size_t end = ini.find_first_of("\r\n", at);
        if (end == String::npos) {
            out.push_back({ini.substr(at), String()});
            break;
        }
        // "\r\n" counts as one break, a lone "\r" or "\n" as one too. "a\r\nb" gives "a" with
        // "\r\n", then "b" with no break, so joining text and end restores the input exactly.
        size_t next = end + (ini[end] == '\r' && end + 1 < ini.size() && ini[end + 1] == '\n' ? 2 : 1);
        out.push_back({ini.substr(at, end - at), ini.substr(end, next - end)});
        at = next;
    }
    return out;
}

// The path a line of [rename] deletes; "" for any other line.
static String deleted(const String& line) {
    size_t eq = line.find('=');
    // The key is compared without case or outer blanks: " NUL = C:\x.exe" yields "C:\x.exe".
    if (eq == String::npos || LowerCase(trimmed(line.substr(0, eq))) != "nul") return String();
    return trimmed(line.substr(eq + 1));
}

// Calls `each` with every line and the path it deletes ("" when none).
template <class Each>
static void walkRename(const String& ini, Each each) {
    bool inRename = false;
    for (const IniLine& line : iniLines(ini)) {
        String t = trimmed(line.text);
        // Any section header sets the state again, so a NUL= line under another section is not
        // taken for a deletion.
        if (!t.empty() && t[0] == '[') inRename = LowerCase(t) == "[rename]";
        each(line, inRename && t[0] != '[' ? deleted(line.text) : String());
    }
}

std::vector<String> WininitDeletes(const String& ini) {
    std::vector<String> out;
    walkRename(ini, [&](const IniLine&, const String& path) {
        if (!path.empty()) out.push_back(path);
    });
    return out;
}

bool DropWininitDeletes(const String& ini, const PathMap& paths, String& out) {
    String kept;
    bool dropped = false;
    walkRename(ini, [&](const IniLine& line, const String& path) {
        if (!path.empty() && HasPath(paths, path)) {
            dropped = true;
            return;
        }
        kept += line.text + line.end;
    });
    // `out` is assigned only when a line was dropped, so callers can skip writing the file
    // otherwise.
    if (dropped) out = kept;
    return dropped;
}
