#pragma once
// Shared by the extraction, callback and joining tests: event recorders and
// zip fixtures on disk (the opened-up component and the message box watcher
// are the archive tests' own).
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../archive/TestZip.h"
#include "ZipWriter.h"
#include "../../vcl/Forms.h"

// One OnMessage call, recorded by the archive tests' RecordMessages.
using Seen = Report;

// One OnProgress call, as text: "<kind> <name> <size>".
inline void RecordProgress(TestZip& zip, std::vector<std::string>& into) {
    static const char* kinds[] = {"begin", "advance", "end", "files", "bytes"};
    zip.OnProgress = [&zip, &into](TObject* sender, ProgressType kind, const String& name, long size) {
        EXPECT_EQ(sender, &zip);
        into.push_back(std::string(kinds[kind]) + " " + name + " " + std::to_string(size));
    };
}

namespace kit {

inline std::string Str(const zipwrite::Bytes& b) { return std::string(b.begin(), b.end()); }

inline std::string Text(size_t n, char seed) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(seed + (i * 7 + i / 13) % 26);
    return s;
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

// The one-volume archive a joined set must equal, with the end record's
// entries-on-this-disk as the set's last volume gave it.
inline std::string JoinedBytes(const zipwrite::Archive& a, const std::vector<zipwrite::Bytes>& volumes) {
    zipwrite::Layout layout;
    zipwrite::Bytes b = zipwrite::build(a, &layout);
    const zipwrite::Bytes& last = volumes.back();
    size_t lastEnd = last.size() - ZipEndSize - a.comment.size();
    size_t at = static_cast<size_t>(layout.endRecord.offset);
    b[at + 8] = last[lastEnd + 8];
    b[at + 9] = last[lastEnd + 9];
    return Str(b);
}

// Files of a folder whose names start with prefix.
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
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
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

}  // namespace kit
