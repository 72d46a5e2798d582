#include "setup/IniText.h"

namespace {

const char kNewLine[] = "\r\n";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// text[from, to), without the blanks around it, is `word` in any case.
bool isWord(const String& text, size_t from, size_t to, const char* word) {
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    for (; from < to && *word; ++from, ++word)
        if (lower(text[from]) != lower(*word)) return false;
    return from == to && !*word;
}

// Where the things of one section are, as offsets into the text: the start
// of the line after its header (npos: no such section), and its first
// `key` line: start, end before the line break, start of the next line, and
// the value after "=" (line npos: no such line, or no key asked for).
struct Place {
    size_t body = String::npos, line = String::npos, end = 0, next = 0, value = 0;
};

Place find(const String& text, const char* section, const char* key) {
    Place p;
    bool inside = false;
    for (size_t at = 0; at < text.size();) {
        size_t next = text.find('\n', at), end;
        next = next == String::npos ? text.size() : next + 1;
        for (end = next; end > at && (text[end - 1] == '\n' || text[end - 1] == '\r');) --end;
        size_t first = at;
        while (first < end && isBlank(text[first])) ++first;
        size_t close = text.find(']', first), eq = text.find('=', first);
        if (first < end && text[first] == '[' && close < end) {
            if (inside) break;
            inside = isWord(text, first + 1, close, section);
            if (inside) p.body = next;
        } else if (inside && key && first < end && text[first] != ';' && text[first] != '[' && eq < end &&
                   isWord(text, first, eq, key)) {
            p.line = at, p.end = end, p.next = next, p.value = eq + 1;
            break;
        }
        at = next;
    }
    return p;
}

}  // namespace

void SetIniLine(String& text, const char* section, const char* key, const String& line) {
    Place p = find(text, section, key);
    if (p.line != String::npos) {
        // The line's own break stays; a removed line takes it along.
        text.replace(p.line, (line.empty() ? p.next : p.end) - p.line, line);
        return;
    }
    if (line.empty()) return;
    size_t at = p.body;
    if (at == String::npos || at == text.size()) {
        if (!text.empty() && text.back() != '\n') text += kNewLine;
        if (at == String::npos) text.append("[").append(section).append("]").append(kNewLine);
        at = text.size();
    }
    text.insert(at, line + kNewLine);
}

bool FindIniValue(const String& text, const char* section, const char* key, String& value) {
    Place p = find(text, section, key);
    if (p.line == String::npos) return false;
    size_t from = p.value, to = p.end;
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    if (to - from >= 2 && text[from] == '"' && text[to - 1] == '"') ++from, --to;
    value.assign(text, from, to - from);
    return true;
}
