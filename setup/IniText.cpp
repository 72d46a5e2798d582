#include "setup/IniText.h"
#include "setup/SetupNames.h"

namespace {

const char kNewLine[] = "\r\n";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

String trimmed(const String& s) {
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a])) ++a;
    while (b > a && isBlank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// One line of the text: [begin, end) without its line break, next = the
// start of the following line.
struct Line {
    size_t begin, end, next;
};

Line lineAt(const String& text, size_t at) {
    size_t lf = text.find('\n', at);
    size_t next = lf == String::npos ? text.size() : lf + 1;
    size_t end = lf == String::npos ? text.size() : lf;
    if (end > at && text[end - 1] == '\r') --end;
    return {at, end, next};
}

String content(const String& text, const Line& line) {
    return text.substr(line.begin, line.end - line.begin);
}

// The section a header line opens; false for any other line.
bool headerName(const String& lineText, String& name) {
    String t = trimmed(lineText);
    size_t close = t.find(']');
    if (t.empty() || t[0] != '[' || close == String::npos) return false;
    name = LowerCase(trimmed(t.substr(1, close - 1)));
    return true;
}

// The key of a "key=value" line; false for any other line.
bool keyOf(const String& lineText, String& key, String& value) {
    String t = trimmed(lineText);
    size_t eq = t.find('=');
    if (t.empty() || t[0] == ';' || t[0] == '[' || eq == String::npos) return false;
    key = LowerCase(trimmed(t.substr(0, eq)));
    value = trimmed(t.substr(eq + 1));
    return true;
}

// Where things of one section are: the line after its header (npos when
// the section is missing) and its first `key` line (npos when none).
struct Place {
    size_t body = String::npos;
    Line keyLine{String::npos, String::npos, String::npos};
    String value;
};

Place find(const String& text, const String& section, const String& key) {
    Place p;
    const String wantSection = LowerCase(section), wantKey = LowerCase(key);
    bool inside = false;
    for (size_t at = 0; at < text.size();) {
        Line line = lineAt(text, at);
        String name, k, v;
        if (headerName(content(text, line), name)) {
            if (inside) break;
            inside = name == wantSection;
            if (inside) p.body = line.next;
        } else if (inside && keyOf(content(text, line), k, v) && k == wantKey) {
            p.keyLine = line;
            p.value = v;
            break;
        }
        at = line.next;
    }
    return p;
}

// The text with a line break at its end, unless it is empty.
String ended(const String& text) {
    return text.empty() || text.back() == '\n' ? text : text + kNewLine;
}

// A line inserted at `at`, the start of a line; when that is the end of a
// text whose last line has no break, the break is added first.
String insertLine(const String& text, size_t at, const String& line) {
    if (at == text.size()) return ended(text) + line + kNewLine;
    return text.substr(0, at) + line + kNewLine + text.substr(at);
}

}  // namespace

String WithLineInSection(const String& text, const String& section, const String& line) {
    Place p = find(text, section, String());
    if (p.body == String::npos) return ended(text) + "[" + section + "]" + kNewLine + line + kNewLine;
    return insertLine(text, p.body, line);
}

bool FindIniValue(const String& text, const String& section, const String& key, String& value) {
    Place p = find(text, section, key);
    if (p.keyLine.begin == String::npos) return false;
    value = p.value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return true;
}

String WithIniValue(const String& text, const String& section, const String& key, const String& value) {
    Place p = find(text, section, key);
    const String line = key + "=" + value;
    if (p.keyLine.begin != String::npos) return text.substr(0, p.keyLine.begin) + line + text.substr(p.keyLine.end);
    return WithLineInSection(text, section, line);
}

String WithoutIniKey(const String& text, const String& section, const String& key) {
    Place p = find(text, section, key);
    if (p.keyLine.begin == String::npos) return text;
    return text.substr(0, p.keyLine.begin) + text.substr(p.keyLine.next);
}
