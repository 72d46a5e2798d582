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
// writers do past 65535 entries.
inline zipwrite::Bytes WithZip64End(zipwrite::Archive a, bool saturateOffsets) {
    a.zip64.emplace().saturateSizes = saturateOffsets;
    return zipwrite::build(a);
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
