#include "setup/SetupNames.h"

String LowerCase(String text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

String LineTail(const String& line, size_t skip) {
    return line.size() > skip ? line.substr(skip) : String();
}

static bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// "..", "...", ". " and the like: Windows reads them as steps up or as the
// folder itself once trailing dots and blanks are dropped.
static bool isDotStep(const String& step) {
    return !step.empty() && step.find_first_not_of(". ") == String::npos;
}

// A dot step with two dots or more may climb: "..", ". .", and "..." (a step
// of two levels on Windows 95).
static bool isStepUp(const String& step) {
    return isDotStep(step) && step.find('.') != step.rfind('.');
}

// What Windows makes of a step: trailing dots and blanks dropped, so ".",
// " " and ". " name the folder they stand in.
static String stepAsWindowsReadsIt(const String& step) {
    size_t end = step.find_last_not_of(". ");
    return end == String::npos ? String() : step.substr(0, end + 1);
}

static std::vector<String> steps(const String& path) {
    std::vector<String> out;
    String step;
    for (char c : path) {
        if (isSeparator(c)) {
            out.push_back(step);
            step.clear();
        } else {
            step += c;
        }
    }
    out.push_back(step);
    return out;
}

bool IsFolderBelow(const String& line) {
    if (line.find(':') != String::npos) return false;
    if (!line.empty() && isSeparator(line[0])) return false;
    for (const String& step : steps(line))
        if (isStepUp(step)) return false;
    return true;
}

std::vector<String> FolderLevels(const String& line) {
    std::vector<String> levels;
    String path;
    for (const String& raw : steps(line)) {
        String step = stepAsWindowsReadsIt(raw);
        if (step.empty()) continue;
        path += (path.empty() ? "" : "\\") + step;
        levels.push_back(path);
    }
    return levels;
}

static bool isForbiddenInNames(char c) {
    return static_cast<unsigned char>(c) < 0x20 || String("\"<>|?*:/\\").find(c) != String::npos;
}

bool IsBareName(const String& name) {
    for (char c : name)
        if (isForbiddenInNames(c)) return false;
    return name.empty() || (name.back() != '.' && name.back() != ' ');
}

bool IsPathStrictlyBelow(const String& path) {
    if (path.empty() || !IsFolderBelow(path)) return false;
    for (const String& step : steps(path))
        if (stepAsWindowsReadsIt(step).empty()) return false;
    return true;
}

String EntryLeaf(const String& entryName) {
    size_t cut = entryName.find_last_of("\\/");
    return cut == String::npos ? entryName : entryName.substr(cut + 1);
}
