#pragma once
// Zip fixtures for the component's tests, made with the shared zip writer.
// The byte-level ones build natively too; the files-on-disk helpers are
// Windows only.
#include <cstddef>
#include <string>
#include <vector>

#include "archive/ZipDir.h"
#include "tools/zipwrite/ZipWriter.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fx {

inline std::string Str(const zipwrite::Bytes& b) {
    return std::string(b.begin(), b.end());
}

inline zipwrite::Bytes Bytes(const std::string& s) {
    return zipwrite::Bytes(s.begin(), s.end());
}

// n letters from seed on, varied enough that deflate has work to do.
inline std::string Text(size_t n, char seed) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(seed + (i * 7 + i / 13) % 26);
    return s;
}

// Stored entries a.txt, b.txt, ... with a little content each.
inline zipwrite::Archive Plain(int entries) {
    zipwrite::Archive a;
    for (int i = 0; i < entries; ++i) {
        std::string name(1, static_cast<char>('a' + i % 26));
        if (i >= 26) name += std::to_string(i);
        a.entries.push_back(zipwrite::file(name + ".txt", "content of " + name, zipwrite::kStored));
    }
    return a;
}

// Three entries, one in a folder, one deflated, enough data to cross volumes.
inline zipwrite::Archive ThreeFiles() {
    zipwrite::Archive a;
    a.entries.push_back(zipwrite::file("docs/readme.txt", Text(3000, 'a')));
    a.entries.push_back(zipwrite::file("raw.bin", Text(5000, 'b'), zipwrite::kStored));
    a.entries.push_back(zipwrite::file("last.txt", Text(2000, 'c'), zipwrite::kStored));
    a.comment = std::string(40, 'k');
    return a;
}

// The names of the central directory, as the listing should give them.
inline std::vector<std::string> Names(const zipwrite::Archive& a) {
    std::vector<std::string> names;
    for (const auto& e : a.entries) {
        std::string n = e.name;
        for (char& c : n)
            if (c == '/') c = '\\';
        names.push_back(n);
    }
    return names;
}

// The one-volume archive a joined set must equal, with the end record's
// entries-on-this-disk as the set's last volume gave it.
inline std::string JoinedBytes(const zipwrite::Archive& a, const std::vector<zipwrite::Bytes>& volumes) {
    zipwrite::Layout layout;
    zipwrite::Bytes b = zipwrite::build(a, &layout);
    const zipwrite::Bytes& last = volumes.back();
    size_t lastEnd = last.size() - zipfmt::kEndSize - a.comment.size();
    size_t at = static_cast<size_t>(layout.endRecord.offset);
    b[at + 8] = last[lastEnd + 8];
    b[at + 9] = last[lastEnd + 9];
    return Str(b);
}

// An archive whose end record leaves its counts (and, with saturateOffsets,
// its directory's size and offset) to a Zip64 end record and locator, as
// writers do past 65535 entries. Written here, since the shared writer stops
// at 65535 entries: every entry stored as given, CRC left 0 (these archives
// are for listing only); the archive's prefix and offset style are kept.
inline zipwrite::Bytes WithZip64End(const zipwrite::Archive& a, bool saturateOffsets) {
    zipwrite::Bytes b(a.prefix.begin(), a.prefix.end());
    const uint64_t shift = a.offsetsFromArchiveStart ? a.prefix.size() : 0;
    auto put = [](zipwrite::Bytes& to, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) to.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    zipwrite::Bytes central;
    for (const zipwrite::Entry& e : a.entries) {
        const uint64_t local = b.size() - shift;
        put(b, 0x04034B50, 4);
        put(b, 10, 2);
        put(b, 0, 2);  // flags
        put(b, 0, 2);  // stored
        put(b, 0, 4);  // time, date
        put(b, 0, 4);  // CRC
        put(b, e.data.size(), 4);
        put(b, e.data.size(), 4);
        put(b, e.name.size(), 2);
        put(b, 0, 2);
        b.insert(b.end(), e.name.begin(), e.name.end());
        b.insert(b.end(), e.data.begin(), e.data.end());
        put(central, 0x02014B50, 4);
        put(central, 20, 2);
        put(central, 10, 2);
        put(central, 0, 2);
        put(central, 0, 2);
        put(central, 0, 4);
        put(central, 0, 4);
        put(central, e.data.size(), 4);
        put(central, e.data.size(), 4);
        put(central, e.name.size(), 2);
        put(central, 0, 2);
        put(central, 0, 2);
        put(central, 0, 2);
        put(central, 0, 2);
        put(central, 0, 4);
        put(central, local, 4);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    const uint64_t n = a.entries.size();
    const uint64_t dirAt = b.size() - shift;
    b.insert(b.end(), central.begin(), central.end());
    const uint64_t zip64At = b.size() - shift;
    put(b, 0x06064B50, 4);
    put(b, 44, 8);  // size of the rest of the record
    put(b, 45, 2);
    put(b, 45, 2);
    put(b, 0, 4);
    put(b, 0, 4);
    put(b, n, 8);
    put(b, n, 8);
    put(b, central.size(), 8);
    put(b, dirAt, 8);
    put(b, 0x07064B50, 4);  // the locator
    put(b, 0, 4);
    put(b, zip64At, 8);
    put(b, 1, 4);
    put(b, 0x06054B50, 4);  // the end record, saturated
    put(b, a.end.thisDisk.value_or(0), 2);
    put(b, a.end.centralDisk.value_or(0), 2);
    put(b, 0xFFFF, 2);
    put(b, 0xFFFF, 2);
    put(b, saturateOffsets ? 0xFFFFFFFFu : central.size(), 4);
    put(b, saturateOffsets ? 0xFFFFFFFFu : dirAt, 4);
    put(b, 0, 2);
    return b;
}

#ifdef _WIN32
// Files of a folder whose names match pattern.
inline std::vector<std::string> FilesLike(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

inline FILETIME WriteTime(const std::string& path) {
    FILETIME t{};
    HANDLE h =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        GetFileTime(h, nullptr, nullptr, &t);
        CloseHandle(h);
    }
    return t;
}

// Sets a file's modification time to a local DOS time (2-second steps).
inline void SetWriteTime(const std::string& path, WORD dosDate, WORD dosTime) {
    FILETIME local, utc;
    DosDateTimeToFileTime(dosDate, dosTime, &local);
    LocalFileTimeToFileTime(&local, &utc);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SetFileTime(h, nullptr, nullptr, &utc);
    CloseHandle(h);
}
#endif

}  // namespace fx
