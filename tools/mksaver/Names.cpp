#include "tools/mksaver/Names.h"

#include "tools/mksaver/Errors.h"

#include <cstdint>
#ifdef _WIN32
#include <windows.h>
#endif

namespace mksaver {
namespace {

#ifndef _WIN32
// Code page 1252 bytes 0x80..0x9F; 0 where the code page has no character.
const std::uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int ansiOf(std::uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] && kCp1252High[i] == cp) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence at s[i]; returns the code point or -1, advancing i.
long decodeUtf8(const std::string& s, std::size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int more = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (more < 0 || c >= 0xF5) return -1;
    long cp = c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= s.size()) return -1;
        const unsigned char d = static_cast<unsigned char>(s[i++]);
        if ((d & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (d & 0x3F);
    }
    const long least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[more] || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return cp;
}
#endif

// The names the unzip library refuses at install time, so a package never holds one.
bool isReservedDevice(const std::string& name) {
    std::string base = foldCase(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (const char* r : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (base == r) return true;
    if (base.size() != 4 || (base.rfind("COM", 0) != 0 && base.rfind("LPT", 0) != 0)) return false;
    const unsigned char d = static_cast<unsigned char>(base[3]);
    return (d >= '1' && d <= '9') || d == 0xB9 || d == 0xB2 || d == 0xB3;  // also the superscripts 1, 2, 3
}

}  // namespace

std::string toAnsi(const std::string& text, const std::string& what) {
#ifdef _WIN32
    (void)what;
    return text;
#else
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const long cp = decodeUtf8(text, i);
        if (cp < 0) throw InputError(what + " is not valid UTF-8: " + text);
        const int b = ansiOf(static_cast<std::uint32_t>(cp));
        if (b < 0) throw InputError(what + " has a character outside Windows code page 1252: " + text);
        out += static_cast<char>(b);
    }
    return out;
#endif
}

std::string ansiToUtf8(const std::string& ansi) {
#ifdef _WIN32
    std::wstring w(ansi.size(), L'\0');
    w.resize(
        MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &w[0], static_cast<int>(w.size())));
    std::string out(w.size() * 3, '\0');
    out.resize(WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &out[0],
                                   static_cast<int>(out.size()), nullptr, nullptr));
    return out;
#else
    std::string out;
    for (unsigned char b : ansi) {
        const std::uint32_t c = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
#endif
}

std::string whyNotFileName(const std::string& name) {
    if (name.empty()) return "is empty";
    if (name == "." || name == "..") return "is \"" + name + "\"";
    for (unsigned char c : name) {
        if (c < 0x20) return "contains a control character";
        if (std::string("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string::npos)
            return std::string("contains \"") + static_cast<char>(c) + "\", which Windows file names cannot hold";
    }
    if (name.back() == ' ' || name.back() == '.') return "ends in a space or a dot";
    if (isReservedDevice(name)) return "is a reserved device name on Windows";
    return "";
}

std::string foldCase(const std::string& ansi) {
    std::string out = ansi;
    for (char& ch : out) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c -= 0x20;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 0x20;
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            c -= 0x10;
        else if (c == 0xFF)
            c = 0x9F;
        ch = static_cast<char>(c);
    }
    return out;
}

}  // namespace mksaver
