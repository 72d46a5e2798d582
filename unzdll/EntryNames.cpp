#include "unzdll/EntryNames.h"
#include <vector>

namespace unz {
namespace {

bool isSlash(char c) {
    return c == '/' || c == '\\';
}

// Each slash ends a part, so "a//b/" gives "a", "", "b" and "". There is at least one part, which
// makes back() valid for callers.
std::vector<std::string> splitParts(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : name) {
        if (isSlash(c)) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// CON, AUX, COM1, LPT2.txt ... open devices, not files, wherever they are.
bool isDeviceName(const std::string& part) {
    std::string base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    base = upper(base);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
        return true;
    if (base.size() != 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) return false;
    const unsigned char d = static_cast<unsigned char>(base[3]);
    return (d >= '1' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
}

// Windows drops trailing dots and blanks, so "..", ". ." and "..." all climb.
bool onlyDotsAndBlanks(const std::string& part) {
    return part.find_first_not_of(". ") == std::string::npos;
}

bool unsafePart(const std::string& part) {
    return part.find(':') != std::string::npos || onlyDotsAndBlanks(part) || isDeviceName(part);
}

bool skippable(const std::string& part) {
    return part.empty() || part == ".";
}

}  // namespace

bool targetPath(const std::string& name, bool dirNames, TargetPath& out) {
    out = TargetPath();
    if (name.empty()) return false;
    out.folder = isSlash(name.back());
    const std::vector<std::string> parts = splitParts(name);
    if (!dirNames) {
        if (out.folder) return true;  // the folder part is dropped: nothing to make
        const std::string& leaf = parts.back();
        if (skippable(leaf) || unsafePart(leaf)) return false;
        out.path = leaf;
        return true;
    }
    if (isSlash(name.front())) return false;
    if (!out.folder && skippable(parts.back())) return false;
    for (const std::string& part : parts) {
        if (skippable(part)) continue;
        if (unsafePart(part)) return false;
        if (!out.path.empty()) out.path += '/';
        out.path += part;
    }
    return out.folder || !out.path.empty();
}

}  // namespace unz
