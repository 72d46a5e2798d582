#include "setup/onefile/Arguments.h"

namespace onefile {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The program name: up to the closing quote, or the first blank.
const char* afterProgram(const char* p) {
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p) ++p;
    }
    while (*p && !isBlank(*p)) ++p;
    return p;
}

class Writer {
public:
    Writer(char* out, std::size_t size) : out_(out), size_(size) {}
    void put(char c) {
        if (used_ + 1 < size_)
            out_[used_++] = c;
        else
            full_ = true;
    }
    void put(const char* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) put(s[i]);
    }
    bool finish() {
        if (size_) out_[full_ ? 0 : used_] = '\0';
        return !full_ && size_;
    }

private:
    char* out_;
    std::size_t size_, used_ = 0;
    bool full_ = false;
};

// A word as setup reads it: blanks inside quotes kept, quotes dropped.
std::size_t readWord(const char*& p, char* word, std::size_t cap, bool* tooLong) {
    std::size_t n = 0;
    bool quoted = false;
    for (; *p && (quoted || !isBlank(*p)); ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (n < cap)
            word[n++] = *p;
        else
            *tooLong = true;
    }
    return n;
}

bool isSwitch(const char* w, std::size_t n, const char* name, std::size_t nameSize) {
    if (n < nameSize + 1 || (w[0] != '/' && w[0] != '-')) return false;
    for (std::size_t i = 0; i < nameSize; ++i)
        if (lower(w[1 + i]) != name[i]) return false;
    return true;
}

bool isRelative(const char* path, std::size_t n) {
    if (n >= 2 && path[1] == ':') return false;
    return n == 0 || (path[0] != '\\' && path[0] != '/');
}

void putWord(Writer& out, const char* w, std::size_t n, const char* currentDir) {
    bool blank = n == 0;
    for (std::size_t i = 0; i < n; ++i) blank |= isBlank(w[i]);
    std::size_t dirSize = 0;
    const bool log = isSwitch(w, n, "log=", 4) && n > 5;
    if (log && isRelative(w + 5, n - 5))
        while (currentDir[dirSize]) blank |= isBlank(currentDir[dirSize++]);
    if (blank) out.put('"');
    if (dirSize) {
        out.put(w, 5);
        out.put(currentDir, dirSize);
        if (currentDir[dirSize - 1] != '\\') out.put('\\');
        out.put(w + 5, n - 5);
    } else {
        out.put(w, n);
    }
    if (blank) out.put('"');
}

}  // namespace

Forwarded forwardArguments(const char* commandLine, const char* currentDir, char* out, std::size_t outSize) {
    Forwarded f;
    Writer writer(out, outSize);
    char word[1024];
    bool first = true, tooLong = false;
    for (const char* p = afterProgram(commandLine);;) {
        while (isBlank(*p)) ++p;
        if (!*p) break;
        const std::size_t n = readWord(p, word, sizeof word, &tooLong);
        if (n == 2 && isSwitch(word, n, "s", 1)) f.silent = true;
        if (!first) writer.put(' ');
        putWord(writer, word, n, currentDir);
        first = false;
    }
    f.fits = writer.finish() && !tooLong;
    return f;
}

}  // namespace onefile
