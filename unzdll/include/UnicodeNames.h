#pragma once
// Names stored in Unicode: flagged as UTF-8 (general purpose bit 11), or
// given again in an Info-ZIP Unicode path extra field (0x7075) whose CRC
// matches the stored name. The listing and the library decide this the same
// way, so the names the component passes back match. No windows.h.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zipname {

constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr uint16_t kUnicodePathTag = 0x7075;

// CRC-32 of a name; bit by bit, as names are short.
inline uint32_t nameCrc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Strict UTF-8 to UTF-16 in out, which holds in.size() units: the number of
// units, or -1 for overlong forms, surrogates, values past U+10FFFF and cut
// sequences, so such a name is taken as stored instead.
inline long utf8ToUtf16(const std::string& in, uint16_t* out) {
    long n = 0;
    for (size_t i = 0; i < in.size();) {
        const uint8_t b = static_cast<uint8_t>(in[i]);
        const int more = b < 0x80 ? 0 : b < 0xC2 ? -1 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : -1;
        if (more < 0 || in.size() - i <= static_cast<size_t>(more)) return -1;
        uint32_t c = more == 0 ? b : b & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const uint8_t t = static_cast<uint8_t>(in[i + k]);
            if ((t & 0xC0) != 0x80) return -1;
            c = c << 6 | (t & 0x3F);
        }
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return -1;
        if (c >= 0x10000) {
            out[n++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            c = 0xDC00 + (c & 0x3FF);
        }
        out[n++] = static_cast<uint16_t>(c);
        i += static_cast<size_t>(more) + 1;
    }
    return n;
}

// The entry's name in UTF-8 (cut at a zero byte, as stored names are), or
// false when it has none: raw is the stored name, extra the central extra field.
inline bool unicodeName(uint16_t flags, const std::string& raw, const uint8_t* extra, size_t extraLen,
                        std::string& utf8) {
    if (flags & kFlagUtf8) {
        utf8 = raw.substr(0, raw.find('\0'));
        return true;
    }
    for (size_t at = 0; extra && extraLen - at >= 4;) {
        const uint16_t tag = static_cast<uint16_t>(extra[at] | extra[at + 1] << 8);
        const size_t size = static_cast<size_t>(extra[at + 2] | extra[at + 3] << 8);
        at += 4;
        if (size > extraLen - at) return false;
        const uint8_t* d = extra + at;
        if (tag == kUnicodePathTag && size >= 5 && d[0] == 1) {
            const uint32_t crc = static_cast<uint32_t>(d[1] | d[2] << 8 | d[3] << 16) | static_cast<uint32_t>(d[4])
                                                                                            << 24;
            if (crc != nameCrc(reinterpret_cast<const uint8_t*>(raw.data()), raw.size())) return false;
            utf8.assign(reinterpret_cast<const char*>(d + 5), size - 5);
            utf8.resize(utf8.find('\0') == std::string::npos ? utf8.size() : utf8.find('\0'));
            return true;
        }
        at += size;
    }
    return false;
}

}  // namespace zipname
